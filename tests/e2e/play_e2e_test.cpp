// A short game in a real terminal: start from the settings screen, play the passage to its end,
// and answer no to the replay question.
#include <gtest/gtest.h>

#include <string>

#include "e2e/pty_terminal.h"
#include "support/screen_order.h"
#include "support/temp_folder.h"

namespace {

// The replay question and the score label, as the screen shows them.
const std::string kReplayQuestion = ScreenOrder("לשחק שוב? (כ\\ל)");
const std::string kScoreLabel = ScreenOrder("ניקוד:");

TEST(PlayEndToEnd, PassagePlayedToItsEndThenNo) {
  TempFolder folder;
  folder.CopyFromSource("data/stories.dat");
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.path();
  options.environment = {"LIMKOS="};
  PtyTerminal t(options);
  t.WaitQuiet(200);
  t.Send("v");  // start with the first selections
  ASSERT_TRUE(t.WaitForText(kScoreLabel)) << t.RowText(1);
  // While a letter is awaited the cursor is a visible full block, and the terminal has been told
  // so by now, not only when the game ends.
  t.WaitQuiet(100);
  EXPECT_TRUE(t.CursorVisible());
  EXPECT_NE(t.Output().find("\x1b[2 q"), std::string::npos);

  // Every letter key settles one hidden letter when one guess is allowed, right or wrong, so the
  // passage ends after as many keys as it has hidden letters.
  int keys = 0;
  while (!t.ScreenContains(kReplayQuestion) && keys < 600 && !t.Exited()) {
    t.Send("t");
    ++keys;
    t.WaitQuiet(20, 1000);
  }
  ASSERT_TRUE(t.ScreenContains(kReplayQuestion)) << "after " << keys << " keys";
  EXPECT_TRUE(t.ScreenContains(kScoreLabel)) << "the final score still shows";

  t.Send("\x1b");  // passed over
  t.WaitQuiet(100);
  EXPECT_FALSE(t.Exited());
  EXPECT_TRUE(t.ScreenContains(kReplayQuestion));
  t.Send("k");
  ASSERT_TRUE(t.WaitExit(5000));
  EXPECT_EQ(t.ExitCode(), 0);
}

}  // namespace
