// The settings screen in a real terminal: open it, open a list, start a game and leave the game.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "e2e/pty_terminal.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own with the bundled story file, removed at the end.
class GameFolder {
 public:
  GameFolder() {
    std::string pattern = (fs::temp_directory_path() / "zimrona-menus-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    fs::copy_file(fs::path(ZIMRONA_SOURCE_DIR) / "data" / "stories.dat", path_ / "stories.dat");
  }
  ~GameFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

TEST(MenusEndToEnd, OpenAListStartAGameAndLeave) {
  GameFolder folder;
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.path();
  PtyTerminal t(options);

  ASSERT_TRUE(t.WaitForText("\"Zimrona\"", 5000)) << t.RowText(2);
  // The keys of the hint line, as the screen shows them left to right.
  EXPECT_TRUE(t.WaitForText("ףיעס רובע - ↑↓")) << t.RowText(25);
  EXPECT_EQ(t.RowText(6, 10, 10), "┌");

  t.Send("\r");  // the topic list
  ASSERT_TRUE(t.WaitUntil([&] {
    return t.RowText(4, 19, 19) == "┌" && t.RowText(4, 62, 62) == "┐";
  })) << t.RowText(4);
  EXPECT_TRUE(t.ScreenContains("ןמס תזזה - ↑↓"));
  t.Send("\x1b");  // closes the list, the topic kept
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(4, 19, 19) == " "; })) << t.RowText(4);

  t.Send("v");  // the start key: the play screen in 40 columns
  ASSERT_TRUE(t.WaitUntil([&] { return !t.ScreenContains("\"Zimrona\""); }, 5000)) << t.RowText(2);
  EXPECT_TRUE(t.WaitForText(":דוקינ")) << "the score line";
  t.WaitQuiet(100);

  t.Send("\x1b");  // the end menu, then its last item: leave the game
  ASSERT_TRUE(t.WaitForText("קחשמה ןמ האיצי")) << t.RowText(16);
  t.Send("\x1b[B");
  t.WaitQuiet(100);
  t.Send("\r");
  ASSERT_TRUE(t.WaitExit(5000));
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_TRUE(t.ModesRestored());
}

}  // namespace
