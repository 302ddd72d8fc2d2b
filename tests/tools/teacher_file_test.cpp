/*
 * Tests how a teacher's disabled choices are parsed, stored as single bits, judged and described,
 * first through the functions and then through the command-line tool. A change given as text
 * becomes a bit in the settings block, and the block is written into the file's bytes, with
 * expected bytes set by hand. With the story titles at hand, the same block also tells whether a
 * pupil can start a game and which warnings apply. The tool tests each use their own temporary
 * folder. The last one loads a file the tool wrote into the game's own global state.
 */
#include "teacher_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/game_state.h"
#include "story_file.h"
#include "support/temp_folder.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Works on its own copy of the block and returns it, so calls can be chained to add up changes.
// Text that does not parse fails the test but leaves the block as it was, and the test goes on.
TeacherSettingsBlock Apply(TeacherSettingsBlock block, bool disable, const char* what) {
  std::string error;
  const auto change = ParseTeacherChange(disable, what, error);
  EXPECT_TRUE(change.has_value()) << what << ": " << error;
  if (change) ApplyTeacherChange(block, *change);
  return block;
}

// With no earlier bytes to keep, the result is just the block at the standard file size, with
// zeros wherever nothing is disabled.
std::string Bytes(const TeacherSettingsBlock& block) {
  return TeacherBytesWithBlock("", block);
}

TEST(TeacherChange, DisablingSetsOneBitAtTheGamesOffset) {
  struct Case {
    const char* what;
    std::size_t offset;
    unsigned char byte;
  };
  // Offsets by hand: topics at 2, topic t's passages at 2 + 32 t, completions at 674, guesses
  // at 706; member k is bit k mod 8 of byte k div 8.
  const Case cases[] = {
      {"topic:1", 2, 0x02},        {"topic:20", 4, 0x10},        {"passage:1/1", 34, 0x02},
      {"passage:2/5", 66, 0x20},   {"passage:20/20", 644, 0x10}, {"completion:1", 674, 0x02},
      {"completion:9", 675, 0x02}, {"guesses:5", 706, 0x20},
  };
  // For passage:2/5 the set starts at 2 + 32 * 2 = 66, and member 5 is bit 5 of its first byte,
  // 0x20. For topic:20, 20 div 8 = 2 and 20 mod 8 = 4, so the byte is 2 + 2 = 4 and the bit 0x10.
  // Comparing the whole file shows that no other bit was touched.
  for (const auto& c : cases) {
    std::string expected(kTeacherFileBytes, '\0');
    expected[c.offset] = static_cast<char>(c.byte);
    EXPECT_EQ(Bytes(Apply(TeacherSettingsBlock{}, true, c.what)), expected) << c.what;
  }
}

TEST(TeacherChange, EnablingClearsOnlyItsBitAndKeepsTheRestOfTheFile) {
  // Every bit is set and the file is 10 bytes longer than the block, so both a cleared neighbour
  // and a lost tail would show.
  const std::string full(kTeacherFileBytes + 10, '\xFF');
  const auto block = TeacherBlockFromBytes(full);
  ASSERT_TRUE(block.has_value());
  std::string expected = full;
  // Clearing bit 5 of a full byte: 0xFF without 0x20 is 0xDF.
  expected[66] = '\xDF';
  EXPECT_EQ(TeacherBytesWithBlock(full, Apply(*block, false, "passage:2/5")), expected);
}

TEST(TeacherChange, RefusesWhatIsOutOfRange) {
  // Numbers start at 1, so 0 is refused although the sets have a bit for it. The first numbers too
  // high are 21 for topics and passages, 10 for completion types and 6 for guesses. Text after the
  // number is refused too, as in "1x", and a passage needs both of its numbers.
  const char* const cases[] = {
      "topic:0",       "topic:21",    "topic:",       "topic:1x",   "topic:-1",
      "passage:3",     "passage:0/1", "passage:1/21", "passage:1/", "completion:0",
      "completion:10", "guesses:0",   "guesses:6",    "colour:1",   ""};
  for (const char* what : cases) {
    std::string error;
    EXPECT_FALSE(ParseTeacherChange(true, what, error).has_value()) << what;
    // The message has to quote the refused text, even when that is empty, so a teacher who gave
    // several changes can tell which one was wrong.
    EXPECT_NE(error.find("\"" + std::string(what) + "\""), std::string::npos) << error;
  }
}

// The limit is exact: one byte less than the standard size gives no block at all, rather than one
// filled up with zeros.
TEST(TeacherBlock, AShortFileIsNoBlock) {
  EXPECT_FALSE(TeacherBlockFromBytes(std::string(kTeacherFileBytes - 1, '\0')).has_value());
  EXPECT_TRUE(TeacherBlockFromBytes(std::string(kTeacherFileBytes, '\0')).has_value());
}

TEST(PupilCanStart, TellsWhatStopsAGame) {
  // The second topic has a single passage. Disabling 2/1 therefore closes it, while disabling 2/2
  // touches nothing that is in the file.
  const std::vector<StoryTopic> two_topics = {{"א", {"1", "2"}}, {"ב", {"1"}}};
  struct Case {
    const char* name;
    std::vector<const char*> disabled;
    bool with_stories;
    const char* why;  // empty when a game can start
  };
  const Case cases[] = {
      {"nothing disabled", {}, true, ""},
      {"every completion type",
       {"completion:1", "completion:2", "completion:3", "completion:4", "completion:5",
        "completion:6", "completion:7", "completion:8", "completion:9"},
       true,
       "completion"},
      {"every guess count",
       {"guesses:1", "guesses:2", "guesses:3", "guesses:4", "guesses:5"},
       true,
       "guess"},
      {"both topics of the file", {"topic:1", "topic:2"}, true, "ERROR!"},
      {"every passage of the open topic", {"topic:1", "passage:2/1"}, true, "passage"},
      {"one passage left", {"topic:1", "passage:2/2"}, true, ""},
      {"both topics, without a story file", {"topic:1", "topic:2"}, false, ""},
  };
  // Disabling both topics stops the game only when the story file is known to have just those two.
  // With a null pointer the number of topics is unknown, so the same choices still allow a start.
  for (const auto& c : cases) {
    TeacherSettingsBlock block{};
    for (const char* what : c.disabled) block = Apply(block, true, what);
    std::string why;
    const bool can = PupilCanStart(block, c.with_stories ? &two_topics : nullptr, why);
    EXPECT_EQ(can, *c.why == '\0') << c.name << ": " << why;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
  }
}

TEST(DescribeTeacherSettings, NamesTheDisabledChoicesByTitle) {
  // The second passage has no title, so the description must give its bare number, with no empty
  // quotes after it.
  const std::vector<StoryTopic> topics = {{"טבע", {"הדבורה", ""}}, {"מדע", {"המחשב"}}};
  TeacherSettingsBlock block{};
  for (const char* what : {"topic:2", "passage:1/1", "passage:1/2", "completion:7"})
    block = Apply(block, true, what);
  // The whole text is compared, so the order counts too: the choices first, then the verdict, then
  // the warnings. Topic 2 is disabled and both passages of topic 1 are, which is why the general
  // warning and the one about topic 1 appear together.
  EXPECT_EQ(DescribeTeacherSettings(block, &topics),
            "Disabled topics: 2 \"מדע\"\n"
            "Disabled passages:\n"
            "  topic 1 \"טבע\": 1 \"הדבורה\", 2\n"
            "Disabled completion types: 7 (all but sentence openers)\n"
            "Disabled guess counts: none\n"
            "A pupil cannot start a game.\n"
            "Warning: every passage of the open topics is disabled.\n"
            "Warning: topic 1 \"טבע\" is open, but every passage of it is disabled.\n");
}

// Topic 2 stays open with its passage, so a game can start and the warning comes all the same: a
// pupil may still pick topic 1 and find nothing in it.
TEST(DescribeTeacherSettings, WarnsOfAnOpenTopicWhosePassagesAreAllDisabled) {
  const std::vector<StoryTopic> topics = {{"טבע", {"הדבורה", ""}}, {"מדע", {"המחשב"}}};
  TeacherSettingsBlock block{};
  for (const char* what : {"passage:1/1", "passage:1/2"}) block = Apply(block, true, what);
  const std::string described = DescribeTeacherSettings(block, &topics);
  EXPECT_NE(described.find("A pupil can start a game.\nWarning: topic 1 \"טבע\" is open, but every "
                           "passage of it is disabled.\n"),
            std::string::npos)
      << described;
  // Without the titles nothing says how many passages the topic has.
  EXPECT_EQ(DescribeTeacherSettings(block, nullptr).find("Warning"), std::string::npos);
}

// The test framework makes a new object of this class for each test, so no test sees files left by
// another. path_ names a file that does not exist until a test or the tool writes it.
class TeacherTool : public ::testing::Test {
 protected:
  void SetUp() override { path_ = (folder_ / "teacher.def").string(); }

  // Gives the tool's exit code, or -1 if it did not end by itself, a value no exit code can have.
  // The output is thrown away; a test that needs it calls the shell directly.
  int Run(const std::string& arguments) {
    const int status =
        std::system((ZIMRONA_TEACHER_TOOL " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Must stay before folder_, whose initializer calls temp_.path(): members are initialised in the
  // order they are declared.
  const TempFolder temp_;
  const std::filesystem::path folder_{temp_.path()};
  std::string path_;
};

TEST_F(TeacherTool, WritesTheBytesATestBuildsByHand) {
  // Changes apply from left to right, so topic:4 is disabled and then enabled again and leaves no
  // trace. Byte 2 ends as 0x08, which is topic 3 alone.
  ASSERT_EQ(Run("set " + path_ + " --disable topic:3 --disable passage:2/5 --disable " +
                "completion:9 --disable guesses:1 --disable topic:4 --enable topic:4"),
            0);
  std::string expected(kTeacherFileBytes, '\0');
  expected[2] = 0x08;
  expected[66] = 0x20;
  expected[675] = 0x02;
  expected[706] = 0x02;
  EXPECT_EQ(ReadBytes(path_), expected);
  // A second run changes only what it names.
  ASSERT_EQ(Run("set " + path_ + " --enable topic:3"), 0);
  // Only topic 3 is taken back; the other three bytes still have to hold what the first run wrote.
  expected[2] = 0;
  EXPECT_EQ(ReadBytes(path_), expected);
}

TEST_F(TeacherTool, WritesNothingWhenAChangeIsRefused) {
  // The first change is valid and only the second is out of range, so this shows that a command
  // takes effect as a whole or not at all.
  EXPECT_NE(Run("set " + path_ + " --disable topic:3 --disable guesses:6"), 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
  // A file of 100 bytes is too short to hold the block. It must be refused and left as it is,
  // because filling it up would overwrite something that may not be a teacher file.
  std::ofstream(path_, std::ios::binary) << std::string(100, '\x01');
  EXPECT_NE(Run("set " + path_ + " --disable topic:3"), 0);
  EXPECT_EQ(ReadBytes(path_), std::string(100, '\x01'));
  EXPECT_NE(Run("show " + path_), 0);
}

// --school names the school's file instead of a path, never beside one; a refused command line
// writes nothing (the school's own file is written only as root: the install test's part).
TEST_F(TeacherTool, SchoolTakesThePlaceOfAFileName) {
  const std::string refused[] = {
      "set --school " + path_ + " --disable topic:1",
      "set " + path_ + " --school --disable topic:1",
      "set --school --school --disable topic:1",
      "show --school " + path_,
  };
  for (const std::string& arguments : refused) {
    SCOPED_TRACE(arguments);
    // Asks for exit code 2 itself, not just for a failure, so a crash does not pass as a refusal.
    EXPECT_EQ(Run(arguments), 2);
    EXPECT_FALSE(std::filesystem::exists(path_));
  }
  // Skipped for root, for whom the command could succeed and change a file outside the temporary
  // folder.
  if (::geteuid() != 0) {
    EXPECT_EQ(Run("set --school --disable topic:1"), 2);
  }
}

TEST_F(TeacherTool, AnEmptyFileBecomesANewOne) {
  // Creates a file of no bytes. Unlike the short file of 100 bytes, which is refused, this one
  // holds nothing that could be lost and is treated as new.
  std::ofstream(path_, std::ios::binary).flush();
  ASSERT_EQ(Run("set " + path_ + " --disable topic:3"), 0);
  std::string expected(kTeacherFileBytes, '\0');
  expected[2] = 0x08;
  EXPECT_EQ(ReadBytes(path_), expected);
}

// A school may link every room's teacher.def to one shared file: the change goes to that file.
TEST_F(TeacherTool, ALinkedFileIsChangedThroughItsLinkWithItsPermissions) {
  const std::filesystem::path shared = folder_ / "shared.def";
  std::ofstream(shared, std::ios::binary) << std::string(kTeacherFileBytes, '\0');
  // Sets a mode that a newly created file would not usually have, so the check at the end can tell
  // kept permissions from default ones.
  std::filesystem::permissions(shared, std::filesystem::perms(0640));
  std::filesystem::create_symlink(shared, path_);
  ASSERT_EQ(Run("set " + path_ + " --disable topic:3"), 0);
  // Moving a new file over path_ would replace the link with a plain file and cut this room off
  // from the shared one.
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(ReadBytes(shared.string())[2], 0x08);
  EXPECT_EQ(std::filesystem::status(shared).permissions(), std::filesystem::perms(0640));
  // The folder may hold two entries, the shared file and the link. A working file left behind by
  // the tool would make a third.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2);  // nothing left
}

// Both commands give every warning of the workshop's form, in its words: set on standard error
// once the file is written, show after its verdict.
TEST_F(TeacherTool, SetAndShowGiveEveryWarningOfTheChoices) {
  // Topic 1 gets two passages and topic 2 gets one, so disabling 1/1 and 1/2 closes all of topic 1
  // while topic 2 can still be played.
  const BuildResult built = BuildStoryFile(
      "@topic טבע\n@passage גשם\nיורד גשם.\n@passage שמש\nזורחת שמש.\n@topic ים\n@passage דג\nשט "
      "דג.\n");
  ASSERT_TRUE(built.errors.empty());
  const std::string stories = (folder_ / "stories.dat").string();
  std::ofstream(stories, std::ios::binary) << built.bytes;
  // Spells out one option for each number: "guesses:" and 5 give five options, from guesses:1 to
  // guesses:5. Each starts with a blank, so the results can be joined to each other and to the
  // command as they are.
  const auto every = [](const char* kind, int last) {
    std::string out;
    for (int n = 1; n <= last; ++n) out += " --disable " + std::string(kind) + std::to_string(n);
    return out;
  };
  const std::string open_topic_closed =
      "topic 1 \"טבע\" is open, but every passage of it is disabled";
  struct Case {
    const char* name;
    std::string changes;
    bool with_stories;
    bool can_start;
    std::vector<std::string> warnings;
  };
  // The warnings are listed in the order the tool must print them: passages of the open topics,
  // then completion types, then guess counts, and last the single topics that are open but empty.
  // The warnings about topics and passages need the titles, so the same choices give none without
  // the story file.
  const Case cases[] = {
      {"nothing to warn of", " --disable topic:2 --disable passage:1/1", true, true, {}},
      {"every guess count", every("guesses:", 5), false, false, {"every guess count is disabled"}},
      {"completion types and guess counts",
       every("completion:", 9) + every("guesses:", 5),
       false,
       false,
       {"every completion type is disabled", "every guess count is disabled"}},
      {"an open topic's passages",
       " --disable passage:1/1 --disable passage:1/2",
       true,
       true,
       {open_topic_closed}},
      {"an open topic's passages, without the titles",
       " --disable passage:1/1 --disable passage:1/2",
       false,
       true,
       {}},
      {"every topic of the story file",
       " --disable topic:1 --disable topic:2",
       true,
       false,
       {"every topic of the story file is disabled, so the game stops with ERROR! at start"}},
      {"every kind at once",
       " --disable topic:2 --disable passage:1/1 --disable passage:1/2" + every("completion:", 9),
       true,
       false,
       {"every passage of the open topics is disabled", "every completion type is disabled",
        open_topic_closed}},
  };
  const std::string said = (folder_ / "said").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // set changes an existing file and keeps the rest of it, so without this the choices of the
    // case before would add up with these.
    std::filesystem::remove(path_);
    const std::string with = c.with_stories ? " --stories " + stories : "";
    // Exit code 0 is expected even when no game can start: warnings inform the teacher but do not
    // stop the file from being written.
    ASSERT_EQ(std::system(
                  (ZIMRONA_TEACHER_TOOL " set " + path_ + c.changes + with + " 2>" + said).c_str()),
              0);
    std::string set_expected, show_expected = c.can_start ? "A pupil can start a game.\n"
                                                          : "A pupil cannot start a game.\n";
    for (const auto& w : c.warnings) {
      set_expected += "zimrona-teacher: warning: " + w + "\n";
      show_expected += "Warning: " + w + ".\n";
    }
    // Must match exactly, so standard error holds nothing but the warnings and is empty when there
    // are none.
    EXPECT_EQ(ReadBytes(said), set_expected);
    ASSERT_EQ(std::system((ZIMRONA_TEACHER_TOOL " show " + path_ + with + " >" + said).c_str()), 0);
    const std::string shown = ReadBytes(said);
    // Checks the end of the output only. The line break in front makes sure that the verdict
    // starts a line of its own, and nothing may follow the last warning.
    EXPECT_TRUE(shown.ends_with("\n" + show_expected)) << shown;
  }
  // A story file that cannot be read writes nothing.
  std::filesystem::remove(path_);
  // The story file has to be read before anything is written, or a mistyped name would leave a
  // changed teacher file behind a failed command.
  EXPECT_EQ(Run("set " + path_ + " --disable topic:1 --stories " + path_ + ".missing"), 2);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(TeacherTool, RefusesAFolderWithoutCrashing) {
  const std::string folder = folder_.string();
  EXPECT_EQ(Run("set " + folder + " --disable topic:3"), 2);
  EXPECT_EQ(Run("show " + folder), 2);
  EXPECT_EQ(Run("show " + path_ + " --stories " + folder), 2);
}

TEST_F(TeacherTool, TheGameHonoursTheFileItWrote) {
  ASSERT_EQ(Run("set " + path_ + " --disable topic:1 --disable passage:2/1 --disable " +
                "passage:2/2 --disable completion:8"),
            0);
  EXPECT_EQ(Run("show " + path_ + " --stories " ZIMRONA_SOURCE_DIR "/data/stories.dat"), 0);
  // LoadTeacherSettings takes no arguments and works through global variables, so the path and the
  // open mode have to be set before the call.
  TeacherFilePath = path_;
  FileOpenMode = 2;
  LoadTeacherSettings();
  EXPECT_TRUE(TeacherFilePresent);
  EXPECT_TRUE(DisabledTopics.Contains(1));
  EXPECT_FALSE(DisabledTopics.Contains(2));
  // The array is indexed by the topic's own number, without taking off one, so [2] is topic 2 as
  // in passage:2/1.
  EXPECT_TRUE(DisabledPassages[2].Contains(1));
  EXPECT_TRUE(DisabledPassages[2].Contains(2));
  EXPECT_FALSE(DisabledPassages[2].Contains(3));
  EXPECT_TRUE(DisabledCompletions.Contains(8));
  EXPECT_TRUE(DisabledGuesses.Empty());
  // The loaded settings are global and would carry over into later tests in the same process. The
  // checks above do not leave the test when they fail, so these resets still run.
  ResetTeacherSettings();
  ResetGameState();
}

}  // namespace
