// The zimrona command of an installed package, started from a folder of its own in a terminal:
// it finds the game and the stories from where it is installed, shows the settings screen, and
// leaves on the quit question's yes with exit code 0 and the terminal as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/pty_terminal.h"

namespace {

// The installed zimrona command, named by the package check.
std::string InstalledCommand() {
  const char* command = std::getenv("ZIMRONA_INSTALLED_COMMAND");
  return command == nullptr ? std::string() : std::string(command);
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

}  // namespace
