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
// The first 30 hidden letters of tests/fixtures/typed_ahead, in reading order: the whole alphabet,
// then its first three letters again.
constexpr const char* kTypedAheadBurst = "אבגדהוזחטיךכלםמןנסעףפץצקרשתאבג";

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
  EXPECT_NE(t.Output().find("\x1b[1 q"), std::string::npos) << "a blinking block";
  EXPECT_TRUE(t.CursorBlinking());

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

// The cursor's shape at the end is the terminal's own again (terminfo's Se: a steady block for
// xterm; DECSCUSR 0 where the terminal has no Se), and a game that never showed its block never
// sends a shape at all.
TEST(PlayEndToEnd, TheCursorShapeIsPutBackOnlyWhenTheGameChangedIt) {
  struct Case {
    const char* name;
    const char* term;
    bool play;  // start a passage, where the block shows, before leaving
    bool blinks_at_start;
    const char* restore;  // what puts the shape back
  };
  const Case cases[] = {
      {"played, steady before", "xterm-256color", true, false, "\x1b[2 q"},
      {"played, blinking before", "xterm-256color", true, true, "\x1b[2 q"},
      {"played, no Se", "screen", true, false, "\x1b[0 q"},
      {"only the settings screen", "xterm-256color", false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.CopyFromSource("data/stories.dat");
    PtyOptions options;
    options.binary = ZIMRONA_GAME;
    options.working_folder = folder.path();
    options.environment = {std::string("TERM=") + c.term};
    options.cursor_blinks_at_start = c.blinks_at_start;
    PtyTerminal t(options);
    t.WaitQuiet(200);
    if (c.play) {
      t.Send("v");
      ASSERT_TRUE(t.WaitForText(kScoreLabel));
      ASSERT_TRUE(t.WaitUntil([&] { return t.CursorVisible() && t.CursorBlinking(); }));
      t.Send("\x1b");
      t.WaitQuiet(100);
      t.Send("\x1b[B\r");  // the end menu's last item: leave the game
    } else {
      t.Send("\x1b");
      t.WaitQuiet(100);
      t.Send("f");  // yes to the quit question
    }
    ASSERT_TRUE(t.WaitExit(5000));
    EXPECT_EQ(t.ExitCode(), 0);
    const std::string& out = t.Output();
    if (c.restore != nullptr) {
      const auto restored = out.rfind(c.restore);
      ASSERT_NE(restored, std::string::npos);
      EXPECT_GT(restored, out.rfind("\x1b[1 q")) << "after the last blinking block";
      EXPECT_LT(restored, out.rfind("\x1b[?1049l")) << "before the alternate screen is left";
    } else {
      const auto shape = out.find(" q");
      EXPECT_EQ(shape, std::string::npos)
          << "no cursor shape was sent: " << out.substr(shape < 20 ? 0 : shape - 20, 30);
      EXPECT_TRUE(t.CursorShapeRestored());
    }
  }
}

// Thirty right letters typed at once while the sound is on: each right letter sounds a 100 ms
// tone pair, so the game takes the first at once and the keyboard's buffer holds 15 of the rest;
// the others are lost. 16 of the passage's 39 hidden letters: 41.0, as in the window and on the
// page (tests/window, tests/web), which type the same burst.
TEST(PlayEndToEnd, ABurstOfTypedAheadLettersKeepsWhatTheKeyboardBufferHeld) {
  TempFolder folder;
  folder.CopyFromSource("tests/fixtures/typed_ahead/stories.dat");
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.path();
  PtyTerminal t(options);
  t.WaitQuiet(200);
  t.Send("v");
  ASSERT_TRUE(t.WaitForText(kScoreLabel));
  t.WaitQuiet(200);
  t.Send(kTypedAheadBurst);
  const auto score_is = [&](const char* score) {
    return t.RowText(24).find(std::string(score) + "  " + kScoreLabel) != std::string::npos;
  };
  EXPECT_TRUE(t.WaitUntil([&] { return score_is("41.0"); }, 8000)) << t.RowText(24);
  t.WaitQuiet(1000, 5000);
  EXPECT_TRUE(score_is("41.0")) << "no key taken after the buffer's: " << t.RowText(24);
}

}  // namespace
