/*
 * Tests the Hebrew letter-form warnings, the removal of pasted marks and the warnings about a
 * teacher's settings, by direct calls and then through one run of the story tool. FormWarnings
 * carries the letter-form tests: it builds a source, checks the stored lines and gives each
 * warning its source line number. The message language is state shared by the whole process, and
 * the expected texts are English, so a test that changes it has to change it back.
 */
#include "hebrew_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "story_file.h"
#include "support/temp_folder.h"
#include "teacher_file.h"
#include "words.h"

namespace {

namespace fs = std::filesystem;

// The warnings of a built source, as "line: message".
std::vector<std::string> FormWarnings(const std::string& source) {
  const BuildResult built = BuildStoryFile(source);
  EXPECT_TRUE(built.errors.empty());
  std::vector<std::string> out;
  // w.line counts stored lines from 1 while source_lines is indexed from 0, hence the - 1.
  for (const auto& w : LetterFormWarnings(SplitStoryLines(built.bytes)))
    out.push_back(std::to_string(built.source_lines[static_cast<std::size_t>(w.line) - 1]) + ": " +
                  w.message);
  return out;
}

TEST(LetterFormWarnings, NameAFinalFormInsideAWordAndAPlainFormAtItsEnd) {
  struct Case {
    const char* line;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"שלום לכם, ילדים.", {}},
      {"שךום לכם.", {"3: warning: the final form ך inside the word \"שךום\" (write כ)"}},
      {"שלומ לכמ.",
       {"3: warning: the plain form מ at the end of the word \"שלומ\" (write ם)",
        "3: warning: the plain form מ at the end of the word \"לכמ\" (write ם)"}},
      {"ףרח מחפ.",
       {"3: warning: the final form ף inside the word \"ףרח\" (write פ)",
        "3: warning: the plain form פ at the end of the word \"מחפ\" (write ף)"}},
      // One warning of each kind for a word, however many slips it has.
      {"ץץץ.", {"3: warning: the final form ץ inside the word \"ץץץ\" (write צ)"}},
      // A letter alone, and a letter before an apostrophe or a double quote, are left alone.
      {"האות כ והאות מ.", {}},
      {"צ'יפס, ג' ומנכ\"ל, צה\"ל.", {}},
      {"hello 123 - .", {}},
  };
  // The tested line follows a topic and a passage line, so its warnings start with "3:". Whole
  // lists are compared, so a warning too many fails as well as a missing one.
  for (const auto& c : cases)
    EXPECT_EQ(FormWarnings(std::string("@topic טבע\n@passage גשם\n") + c.line + "\n"), c.expected)
        << c.line;
}

TEST(LetterFormWarnings, LookAtTitlesTooAndSpeakHebrewInTheWorkshop) {
  EXPECT_EQ(FormWarnings("@topic טבעים\n@passage הגשמ\nהגשם יורד.\n"),
            (std::vector<std::string>{
                "2: warning: the plain form מ at the end of the word \"הגשמ\" (write ם)"}));
  SetToolLanguage(ToolLanguage::kHebrew);
  const auto hebrew = FormWarnings("@topic טבע\n@passage גשם\nהגשמ יורד.\n");
  // English comes back before the assertions, since a failing ASSERT_EQ leaves the test at once
  // and later tests would then get Hebrew messages.
  SetToolLanguage(ToolLanguage::kEnglish);
  // Must stop the test on failure: hebrew[0] does not exist in an empty list.
  ASSERT_EQ(hebrew.size(), 1U);
  EXPECT_EQ(hebrew[0], "3: אזהרה: בסוף המילה \"הגשמ\" כתובה מ ולא האות הסופית ם");
}

TEST(LetterFormWarnings, BundledStoriesHaveNone) {
  std::ifstream in(ZIMRONA_SOURCE_DIR "/data/stories.txt", std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // A file that cannot be opened reads as an empty string, which would leave no story to check.
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(FormWarnings(source), std::vector<std::string>{});
}

TEST(PastedMarks, PointsCantillationAndDirectionMarksGoPunctuationStays) {
  // Shin with its dot and a qamats, a cantillation mark, the direction marks; the maqaf (U+05BE)
  // and sof pasuq (U+05C3) are punctuation, not marks.
  const std::string pasted =
      "\u200F\u05E9\u05C1\u05B8\u05DC\u05D5\u0591\u05DD\u202B\u05BE\u05C3\u2066x\u2069\u200E";
  // Of the 15 code points 8 go: five direction marks, the shin dot, the qamats and the
  // cantillation mark. Four letters, the two punctuation marks and the x stay in their order.
  EXPECT_EQ(WithoutPastedMarks(pasted), "\u05E9\u05DC\u05D5\u05DD\u05BE\u05C3x");
  EXPECT_EQ(PastedMarkKind(0x05B8), PastedMark::kPoint);
  EXPECT_EQ(PastedMarkKind(0x0591), PastedMark::kCantillation);
  EXPECT_EQ(PastedMarkKind(0x202E), PastedMark::kDirection);
  // The maqaf lies among the points in Unicode, so a plain range from the first point to the last
  // would wrongly take it in.
  EXPECT_EQ(PastedMarkKind(0x05BE), PastedMark::kNone);
  EXPECT_EQ(PastedMarkKind(0x05D0), PastedMark::kNone);
  // Bytes that are not UTF-8 stay as they are.
  EXPECT_EQ(WithoutPastedMarks("\xFF\u05B0a"),
            "\xFF"
            "a");
}

TEST(TeacherWarnings, NameEveryKindOfChoiceLeftWithNothing) {
  const std::vector<StoryTopic> stories = {{"טבע", {"גשם", "שמש"}}, {"ים", {"דג"}}};
  TeacherSettingsBlock block{};
  EXPECT_EQ(TeacherWarnings(block, &stories), std::vector<std::string>{});
  // Entry 0 holds the disabled topics and entry 1 the disabled passages of topic 1. That topic has
  // two passages, so 1 and 2 leave it open with nothing to play.
  block.topics_and_passages[1].Add(1);
  block.topics_and_passages[1].Add(2);
  for (int g = 1; g <= 5; ++g) block.guesses.Add(g);
  EXPECT_EQ(TeacherWarnings(block, &stories),
            (std::vector<std::string>{"every guess count is disabled",
                                      "topic 1 \"טבע\" is open, but every passage of it is "
                                      "disabled"}));
  // Without the titles nothing says how many passages a topic has.
  EXPECT_EQ(TeacherWarnings(block, nullptr),
            std::vector<std::string>{"every guess count is disabled"});
  // With topic 2 disabled, topic 1 is the one still open and its passages are all disabled, so the
  // general warning joins the one that names the topic.
  block.topics_and_passages[0].Add(2);
  for (int c = 1; c <= 9; ++c) block.completions.Add(c);
  EXPECT_EQ(TeacherWarnings(block, &stories),
            (std::vector<std::string>{"every passage of the open topics is disabled",
                                      "every completion type is disabled",
                                      "every guess count is disabled",
                                      "topic 1 \"טבע\" is open, but every passage of it is "
                                      "disabled"}));
}

// The story tool prints the warnings among the others, and they change neither the file nor the
// exit code.
TEST(StoriesTool, WarnsOfLetterFormsAndStillBuilds) {
  const TempFolder temp;
  const fs::path folder = temp.path();
  // The temporary stream closes at the end of the statement, so the tool finds the whole file on
  // disk.
  std::ofstream(folder / "s.txt") << "@topic טבע\n@passage גשם\nהגשמ יורד על הגגות.\n";
  const std::string command = ZIMRONA_STORIES_TOOL " build " + (folder / "s.txt").string() +
                              " -o " + (folder / "s.dat").string() + " >" +
                              (folder / "out").string() + " 2>/dev/null";
  // A dictionary path that does not exist keeps spelling warnings out, whatever is installed on
  // the machine. Set in front of the command, it leaves this process's environment alone.
  const int status = std::system(("ZIMRONA_HUNSPELL_DICT=/nonexistent " + command).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream out(folder / "out");
  const std::string text{std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find(":3: warning: the plain form מ at the end of the word \"הגשמ\" (write ם)\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(fs::exists(folder / "s.dat"));
}

}  // namespace
