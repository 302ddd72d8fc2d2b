// KeyAvailable as the rooms use it: one look answers at once, so throwing away typed-ahead keys
// costs no time; asking again and again waits a little each time, so a polling loop costs no CPU.
#include <gtest/gtest.h>

#include "platform/crt.h"
#include "support/headless.h"

namespace {

TEST(KeyWait, OneLookAnswersAtOnceAndOnlyRepeatedLooksWait) {
  struct Case {
    const char* name;
    void (*between)();  // what the program does between two empty looks
    bool second_waits;
  };
  const Case cases[] = {
      {"nothing: a polling loop", [] {}, true},
      {"a delay", [] { DelayMs(10); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen screen;
    const long long start = screen.console().NowMs();
    EXPECT_FALSE(KeyAvailable());
    EXPECT_EQ(screen.console().NowMs(), start) << "a single look waited";
    c.between();
    const long long before_second = screen.console().NowMs();
    EXPECT_FALSE(KeyAvailable());
    EXPECT_EQ(screen.console().NowMs() > before_second, c.second_waits);
  }
}

TEST(KeyWait, ReadingAKeyMakesTheNextLookImmediateAgain) {
  HeadlessScreen screen;
  screen.console().AddPause(40);
  screen.console().AddKey('a');
  EXPECT_FALSE(KeyAvailable());  // the pause has not passed yet
  while (!KeyAvailable()) {
  }
  EXPECT_EQ(ReadKeyChar(), 'a');
  const long long after_key = screen.console().NowMs();
  EXPECT_FALSE(KeyAvailable());
  EXPECT_EQ(screen.console().NowMs(), after_key);
  EXPECT_FALSE(KeyAvailable());
  EXPECT_GT(screen.console().NowMs(), after_key);
}

}  // namespace
