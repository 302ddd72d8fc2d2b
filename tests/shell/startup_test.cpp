// Start-up and the main loop, seen from outside: the whole program runs headless on a key
// script in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/crt.h"
#include "support/program/run_game.h"
#include "ui/keys.h"

namespace {

// The settings screen throws away keys typed while it is being built, so a script that talks to
// it waits a moment first.
constexpr int kSettle = 500;

std::string TwoTopics() {
  return StoryFileBuilder()
      .Topic("טבע", 2)
      .Passage("הים")
      .Line("הים כחול.")
      .Passage("העץ")
      .Line("העץ ירוק.")
      .Topic("מדע", 1)
      .Passage("השמש")
      .Line("השמש חמה.")
      .Bytes();
}

// Leaves from the first screen: Esc, then yes to the quit question.
void Quit(HeadlessConsole& console) {
  console.AddPause(kSettle);
  console.AddKey(KeyEsc);
  console.AddKey('f');
}

TEST(StartupTest, InitialSelectionsAreTheSmallestEnabledNumbers) {
  struct Case {
    const char* name;
    bool teacher_file;
    TeacherFileBuilder teacher;
    int topic, passage, completion, guesses;
  };
  const Case cases[] = {
      {"no teacher file", false, {}, 1, 1, 1, 1},
      {"738 zero bytes", true, {}, 1, 1, 1, 1},
      {"topic 1 and passages 1-2 of topic 2", true,
       TeacherFileBuilder().Topic(1).Passage(2, 1).Passage(2, 2), 2, 3, 1, 1},
      {"completions 1-3 and guesses 1-2", true,
       TeacherFileBuilder().Completion(1).Completion(2).Completion(3).Guesses(1).Guesses(2), 1, 1,
       4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("stories.dat", TwoTopics());
    if (c.teacher_file) folder.Write("teacher.def", c.teacher.Bytes());
    HeadlessConsole console;
    Quit(console);
    const GameRun run = RunGame(console, folder.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.topic, c.topic);
    EXPECT_EQ(run.passage, c.passage);
    EXPECT_EQ(run.completion, c.completion);
    EXPECT_EQ(run.guesses, c.guesses);
    EXPECT_TRUE(run.sound_on);
    EXPECT_EQ(run.last.columns, 80);  // the program ends in the 80-column mode
  }
}

TEST(StartupTest, EverythingDisabledLeavesSelectionsUnmade) {
  TeacherFileBuilder teacher;
  for (int t = 1; t <= 20; ++t) teacher.Topic(t);
  for (int c = 1; c <= 9; ++c) teacher.Completion(c);
  for (int g = 1; g <= 5; ++g) teacher.Guesses(g);
  TempFolder folder;
  folder.Write("stories.dat", TwoTopics());
  folder.Write("teacher.def", teacher.Bytes());
  HeadlessConsole console;
  Quit(console);
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.topic, 0);
  EXPECT_EQ(run.passage, 0);
  EXPECT_EQ(run.completion, 0);
  EXPECT_EQ(run.guesses, 0);
}

TEST(StartupTest, ATopicBeyondTheStoryFileStopsWithError) {
  // Topics 1 and 2 disabled, so the first enabled topic is 3, which the file does not have.
  TempFolder folder;
  folder.Write("stories.dat", TwoTopics());
  folder.Write("teacher.def", TeacherFileBuilder().Topic(1).Topic(2).Bytes());
  HeadlessConsole console;
  Quit(console);
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.topic, 3);
  ASSERT_FALSE(run.messages.empty());
  EXPECT_EQ(run.messages.back(), "ERROR!");
  EXPECT_TRUE(run.shots.empty());  // no key was ever read
}

TEST(StartupTest, NetworkModeStartsSilentAndReadsTheTeacherFileFromDriveW) {
  TempFolder folder;
  TempFolder drive;
  folder.Write("stories.dat", TwoTopics());
  // A teacher file in the current folder is not looked at in network mode.
  folder.Write("teacher.def", TeacherFileBuilder().Topic(1).Bytes());
  drive.Write("qelt/heb/teacher.def", TeacherFileBuilder().Completion(1).Bytes());
  HeadlessConsole console;
  Quit(console);
  const GameRun run =
      RunGame(console, folder.path(), {"LIMKOS=1", "ZIMRONA_DRIVE_W=" + drive.path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_FALSE(run.sound_on);
  EXPECT_EQ(run.topic, 1);
  EXPECT_EQ(run.completion, 2);
}

TEST(StartupTest, NetworkModeCreatesTheTeacherFoldersAndIgnoresFailures) {
  TempFolder folder;
  TempFolder drive;
  folder.Write("stories.dat", TwoTopics());
  for (const std::string& w : {drive.path(), drive.path() + "/missing/deeper"}) {
    HeadlessConsole console;
    Quit(console);
    const GameRun run = RunGame(console, folder.path(), {"LIMKOS=yes", "ZIMRONA_DRIVE_W=" + w});
    EXPECT_EQ(run.exit_code, 0) << w;
    EXPECT_FALSE(run.sound_on);
  }
  EXPECT_TRUE(std::filesystem::is_directory(drive.path() + "/qelt/heb"));
}

TEST(StartupTest, AnEmptyLimkosIsNotNetworkMode) {
  TempFolder folder;
  folder.Write("stories.dat", TwoTopics());
  folder.Write("teacher.def", TeacherFileBuilder().Topic(1).Bytes());
  HeadlessConsole console;
  Quit(console);
  const GameRun run = RunGame(console, folder.path(), {"LIMKOS="});
  EXPECT_TRUE(run.sound_on);
  EXPECT_EQ(run.topic, 2);  // the local teacher file was read
}

TEST(StartupTest, AMissingStoryFileStopsBeforeTheFirstScreen) {
  TempFolder folder;
  HeadlessConsole console;
  Quit(console);
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 2);
  ASSERT_EQ(run.messages.size(), 1U);
  EXPECT_NE(run.messages[0].find("stories.dat"), std::string::npos);
  EXPECT_NE(run.messages[0].find(folder.path()), std::string::npos);
  EXPECT_TRUE(run.shots.empty());
}

// A named pipe that nobody writes to is no story file: access denied at once, never a wait.
TEST(StartupTest, ANamedPipeForTheStoryFileIsAccessDenied) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder.path() + "/stories.dat").c_str(), 0666), 0);
  HeadlessConsole console;
  Quit(console);
  ::alarm(5);  // a run that waits for ever fails instead of stalling
  const GameRun run = RunGame(console, folder.path());
  ::alarm(0);
  EXPECT_EQ(run.exit_code, 5);
  ASSERT_EQ(run.messages.size(), 1U);
  EXPECT_NE(run.messages[0].find("stories.dat: access denied"), std::string::npos);
  EXPECT_TRUE(run.shots.empty());
}

TEST(StartupTest, AShortTeacherFileStopsWithReadError100) {
  TempFolder folder;
  folder.Write("stories.dat", TwoTopics());
  folder.Write("teacher.def", std::string(737, '\0'));
  HeadlessConsole console;
  Quit(console);
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 100);
  ASSERT_FALSE(run.messages.empty());
  EXPECT_NE(run.messages.back().find("teacher.def"), std::string::npos);
  EXPECT_TRUE(run.shots.empty());
}

TEST(StartupTest, TheQuitQuestionAnsweredNoStaysOnTheSettingsScreen) {
  TempFolder folder;
  folder.Write("stories.dat", TwoTopics());
  HeadlessConsole console;
  console.AddPause(kSettle);
  console.AddKey(KeyEsc);
  console.AddKey('k');  // no
  console.AddKey(KeyEsc);
  console.AddKey(0x8B);  // yes, typed on a Hebrew layout
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(console.ScriptDone());
}

}  // namespace

namespace {

TEST(MainLoopTest, PlayingAgainReturnsToTheSettingsScreenWithTheSameSelections) {
  TempFolder folder;
  folder.Write("stories.dat", TwoTopics());
  // Completion type 1 hides two letters of the first passage; one guess each fills them in.
  HeadlessConsole console;
  console.AddPause(kSettle);
  console.AddKey('v');  // start
  console.AddKeys("tt");
  console.AddKey('f');  // play again: yes
  Quit(console);
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(console.ScriptDone());
  ASSERT_EQ(run.shots.size(), 6U);
  EXPECT_EQ(run.shots[1].columns, 40);  // play
  EXPECT_EQ(run.shots[3].columns, 40);  // the replay question over the finished passage
  EXPECT_EQ(run.shots[4].columns, 80);  // the settings screen again
  EXPECT_EQ(run.topic, 1);
  EXPECT_EQ(run.passage, 1);
  EXPECT_EQ(run.completion, 1);
  EXPECT_EQ(run.guesses, 1);
}

TEST(MainLoopTest, NoToTheReplayQuestionEndsInTheBlank80ColumnScreen) {
  TempFolder folder;
  folder.Write("stories.dat", TwoTopics());
  HeadlessConsole console;
  console.AddPause(kSettle);
  console.AddKey('v');
  console.AddKeys("tt");
  console.AddKey('k');  // no
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(console.ScriptDone());
  EXPECT_EQ(run.last.columns, 80);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(run.last.Row(row), std::string(80, ' ')) << row;
}

TEST(MainLoopTest, A300LetterLineAsksOnlyForTheLettersTheScreenDraws) {
  // One word of 300 letters, alef to tav over and over in reading order. The line store keeps 255
  // characters and the passage 60 of them, the last 60 in reading order (letters 241 to 300, from
  // the right): a board of 60 columns whose outer 10 on each side lie off the 40-column screen.
  std::string line;
  for (int i = 0; i < 300; ++i) {
    const char32_t letter = U'\u05D0' + static_cast<char32_t>(i % 27);
    line += static_cast<char>(0xD7);
    line += static_cast<char>(0x80 + (letter - 0x5C0));
  }
  TempFolder folder;
  folder.Write("stories.dat",
               StoryFileBuilder().Topic("טבע", 1).Passage("ארוך").Line(line).Bytes());
  // Every letter hidden (types 1-7 disabled), one guess each.
  TeacherFileBuilder teacher;
  for (int c = 1; c <= 7; ++c) teacher.Completion(c);
  folder.Write("teacher.def", teacher.Bytes());
  HeadlessConsole console;
  console.AddPause(kSettle);
  console.AddKey('v');
  // The drawn letters are 251 to 290 in reading order, the cursor's order; the last guess is
  // wrong, and the game fills that letter in.
  for (int i = 251; i <= 290; ++i) {
    const auto right = static_cast<std::uint8_t>(0x80 + (i - 1) % 27);
    console.AddKey(i < 290 ? right : static_cast<std::uint8_t>(right == 0x80 ? 0x81 : 0x80));
  }
  console.AddKey('k');  // no to the replay question
  const GameRun run = RunGame(console, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(console.ScriptDone()) << "the passage ended after its 40 drawn letters";
  ASSERT_EQ(run.shots.size(), 42U);
  const ScreenShot& first = run.shots[1];
  EXPECT_EQ(first.columns, 40);
  EXPECT_EQ(first.Row(3), std::string(40, static_cast<char>(0x16))) << "40 hidden places shown";
  EXPECT_EQ(first.cursor_column, 40);
  EXPECT_EQ(run.shots[40].cursor_column, 1) << "the last drawn letter, at the left edge";
  const ScreenShot& replay = run.shots[41];
  EXPECT_EQ(replay.Row(24, 24, 29), "  97.5") << "39 of 40 letters at one guess";
}

}  // namespace
