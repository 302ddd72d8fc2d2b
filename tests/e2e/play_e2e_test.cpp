// A short game in a real terminal: start from the settings screen, play the passage to its end,
// and answer no to the replay question.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "e2e/pty_terminal.h"

namespace {

// A fresh folder holding the bundled story file, removed at the end.
class GameFolder {
 public:
  GameFolder() {
    char pattern[] = "/tmp/zimrona-play-XXXXXX";
    path_ = mkdtemp(pattern);
    std::filesystem::copy_file(std::filesystem::path(ZIMRONA_SOURCE_DIR) / "data" / "stories.dat",
                               std::filesystem::path(path_) / "stories.dat");
  }
  ~GameFolder() { std::filesystem::remove_all(path_); }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The replay question and the score label as they stand on the screen (visual order).
constexpr const char* kReplayQuestion = "(ל\\כ) ?בוש קחשל";
constexpr const char* kScoreLabel = ":דוקינ";

TEST(PlayEndToEnd, PassagePlayedToItsEndThenNo) {
  GameFolder folder;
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
