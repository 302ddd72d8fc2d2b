// The zimrona command of an installed package, started from a folder of its own in a terminal:
// it finds the game and the stories from where it is installed, shows the settings screen, and
// leaves on the quit question's yes with exit code 0 and the terminal as it was. The install test
// (tests/package/install_test.sh) also has it play a school's stories and choices as a pupil.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/screen_order.h"

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The installed zimrona command, named by the package check.
std::string InstalledCommand() {
  return Environment("ZIMRONA_INSTALLED_COMMAND");
}

TEST(InstalledGame, ShowsTheSettingsScreenAndLeavesOnYes) {
  const std::string command = InstalledCommand();
  ASSERT_FALSE(command.empty()) << "set ZIMRONA_INSTALLED_COMMAND to the installed zimrona";
  PtyOptions options;
  options.binary = command;
  // Anywhere but the stories' folder: the command must go there by itself.
  options.working_folder = std::filesystem::temp_directory_path().string();
  options.environment = {"SDL_AUDIODRIVER=dummy"};
  PtyTerminal t(options);

  ASSERT_TRUE(t.WaitForText("\"Zimrona\"", 10000)) << t.RowText(2);
  // The key line at the foot of the settings screen.
  EXPECT_TRUE(t.WaitForText("ףיעס רובע - ↑↓")) << t.RowText(25);
  t.WaitQuiet(300);

  t.Send("\x1b");  // the quit question
  ASSERT_TRUE(t.WaitForText("תאצל", 5000)) << t.RowText(12);
  t.Send("f");  // yes
  ASSERT_TRUE(t.WaitExit(5000));
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_TRUE(t.ModesRestored());
}

// The stories and the teacher file the command chose are in force: the settings screen opens on the
// first topic left to the pupil (ZIMRONA_EXPECT_TOPIC, in reading order), with the teacher file's
// mark at the key line's end or without it (ZIMRONA_EXPECT_MARK 1 or 0). The command runs in
// ZIMRONA_WORKING_FOLDER (a script there may give it its options).
TEST(InstalledGame, OpensOnTheStoriesAndChoicesInForce) {
  const std::string topic = Environment("ZIMRONA_EXPECT_TOPIC");
  if (topic.empty()) GTEST_SKIP() << "run by tests/package/install_test.sh";
  PtyOptions options;
  options.binary = InstalledCommand();
  options.working_folder = Environment("ZIMRONA_WORKING_FOLDER");
  options.environment = {"SDL_AUDIODRIVER=dummy"};
  PtyTerminal t(options);

  ASSERT_TRUE(t.WaitForText(ScreenOrder(topic), 10000)) << t.RowText(5) << "\n" << t.RowText(6);
  ASSERT_TRUE(t.WaitForText("ףיעס רובע - ↑↓")) << t.RowText(25);
  t.WaitQuiet(300);
  EXPECT_EQ(t.Cell(79, 25).glyph == U'!', Environment("ZIMRONA_EXPECT_MARK") == "1")
      << t.RowText(25);

  t.Send("\x1b");
  ASSERT_TRUE(t.WaitForText("תאצל", 5000)) << t.RowText(12);
  t.Send("f");
  ASSERT_TRUE(t.WaitExit(5000));
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_TRUE(t.ModesRestored());
}

}  // namespace
