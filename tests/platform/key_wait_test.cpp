// KeyAvailable as the rooms use it: one look answers at once, so throwing away typed-ahead keys
// costs no time; asking again and again waits a little each time, so a polling loop costs no CPU.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "platform/console_backend.h"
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

// A host that hands over keys as a real one may: a burst all at once to a waiting game, or the
// first key alone and the rest typed while the game is busy.
class BurstConsole : public ConsoleBackend {
 public:
  std::deque<PcKey> at_wait;     // come while the game waits for a key
  std::deque<PcKey> while_busy;  // typed during the game's next delay
  void Present(const ScreenView& /*view*/) override {}
  void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) override {
    if (timeout_ms == 0) return;  // nothing has come yet at the first look
    Move(at_wait, keys);
  }
  void CollectKeys(std::deque<PcKey>& keys) override { Move(typed_, keys); }
  void Sleep(int /*milliseconds*/) override { Move(while_busy, typed_); }

 private:
  static void Move(std::deque<PcKey>& from, std::deque<PcKey>& to) {
    to.insert(to.end(), from.begin(), from.end());
    from.clear();
  }
  std::deque<PcKey> typed_;
};

std::deque<PcKey> Letters(int count) {
  std::deque<PcKey> keys;
  for (int i = 0; i < count; ++i) keys.push_back(PcKey{static_cast<std::uint8_t>('A' + i), 0});
  return keys;
}

// The keys a game takes that sounds a 100 ms tone pair after each, as play does after a guess.
std::string TakeKeysWithATonePairEach() {
  std::string taken;
  for (int looks = 0; looks < 200; ++looks) {
    if (!KeyAvailable()) continue;
    taken.push_back(static_cast<char>(ReadKeyChar()));
    DelayMs(50);
    DelayMs(50);
  }
  return taken;
}

TEST(KeyBuffer, FifteenKeysWaitAndABurstIsKeptAlikeHoweverTheHostHandsItOver) {
  struct Case {
    const char* name;
    int at_wait, while_busy;  // how the 30 keys come
    bool busy_first;          // the game is in a delay as they come, not waiting for a key
    std::size_t taken;
  };
  const Case cases[] = {
      {"all at once to a waiting game", 30, 0, false, 16},
      {"the first alone, the rest while busy", 1, 29, false, 16},
      {"five, then the rest while busy", 5, 25, false, 16},
      {"all while the game is busy", 0, 30, true, 15},
      {"fewer than the buffer holds", 10, 0, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BurstConsole console;
    ConsoleBackend* const before = CurrentConsoleBackend();
    SetConsoleBackend(&console);
    ResetScreenUnit();
    std::deque<PcKey> keys = Letters(c.at_wait + c.while_busy);
    console.at_wait.assign(keys.begin(), keys.begin() + c.at_wait);
    console.while_busy.assign(keys.begin() + c.at_wait, keys.end());
    if (c.busy_first) DelayMs(100);
    const std::string taken = TakeKeysWithATonePairEach();
    // The first keys are kept, in order; those typed into a full buffer are lost.
    std::string first;
    for (std::size_t i = 0; i < c.taken; ++i) first.push_back(static_cast<char>('A' + i));
    EXPECT_EQ(taken, first);
    SetConsoleBackend(before);
    ResetScreenUnit();
  }
}

TEST(KeyBuffer, AnExtendedKeyTakesOnePlace) {
  BurstConsole console;
  ConsoleBackend* const before = CurrentConsoleBackend();
  SetConsoleBackend(&console);
  ResetScreenUnit();
  std::deque<PcKey> keys(15, PcKey{0, kScanUp});
  keys.push_back(PcKey{'z', 0});  // the sixteenth: no room
  console.while_busy = keys;
  DelayMs(100);
  int arrows = 0;
  while (KeyAvailable()) {
    ASSERT_EQ(ReadKeyChar(), 0);
    ASSERT_EQ(ReadKeyChar(), kScanUp);
    ++arrows;
  }
  EXPECT_EQ(arrows, 15);
  SetConsoleBackend(before);
  ResetScreenUnit();
}

}  // namespace
