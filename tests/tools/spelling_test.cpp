/*
 * Tests the spelling check at three levels: splitting text into Hebrew words, calling
 * CheckSpelling directly, and running the story tool's build and check commands. The
 * SpellingFolder fixture writes a small dictionary and names it in an environment variable, which
 * the tool inherits from the test process. Run replaces out_ and err_ each time, so expectations
 * about one run must stand before the next. The last test does without the fixture and uses the
 * installed dictionary on the bundled stories.
 */
#include "spelling.h"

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

namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives an empty string, not an error.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  // The search goes on one byte after the start of the last match, so overlapping matches count
  // too: "aa" is found twice in "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A folder of its own with a small Hebrew dictionary in it, named by ZIMRONA_HUNSPELL_DICT.
class SpellingFolder : public ::testing::Test {
 protected:
  void SetUp() override { WriteDictionary("UTF-8", {"הילד", "הלך", "הביתה", "טבע", "גשם"}); }
  // The variable belongs to the whole process and would otherwise reach the tests that run later.
  void TearDown() override { unsetenv("ZIMRONA_HUNSPELL_DICT"); }

  // The dictionary's words in UTF-8; for ISO8859-8 each Hebrew letter becomes its one byte.
  void WriteDictionary(const std::string& set, const std::vector<std::string>& words) {
    // A Hunspell .dic file starts with its number of words.
    std::string dic = std::to_string(words.size()) + "\n";
    for (const auto& word : words) {
      for (std::size_t i = 0; i < word.size(); ++i) {
        if (set != "UTF-8" && word[i] == '\xD7') {
          // A Hebrew letter in UTF-8 is D7 and a second byte from 90 to AA; ISO8859-8 has the same
          // letters in the same order from E0 to FA. So ה, D7 94, becomes 94 - 90 + E0 = E4. The
          // ++i steps over the second byte.
          dic.push_back(static_cast<char>(static_cast<unsigned char>(word[++i]) - 0x90 + 0xE0));
        } else {
          dic.push_back(word[i]);
        }
      }
      dic += "\n";
    }
    // SET tells Hunspell the encoding of the pair, so it must match the bytes written to he.dic.
    Write("he.aff", "SET " + set + "\n");
    Write("he.dic", dic);
    // The path has no extension, as it stands for both he.aff and he.dic. The 1 replaces an
    // earlier value.
    setenv("ZIMRONA_HUNSPELL_DICT", (folder_ / "he").c_str(), 1);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
    return (folder_ / name).string();
  }

  // Runs the story tool; its standard output and error are kept.
  int Run(const std::string& arguments, const std::string& environment = "") {
    // An assignment in environment stands before the tool's path, so the shell applies it to this
    // run alone, over the value set by the fixture.
    const std::string command = environment + " " ZIMRONA_STORIES_TOOL " " + arguments + " >" +
                                (folder_ / "out").string() + " 2>" + (folder_ / "err").string();
    const int status = std::system(command.c_str());
    out_ = ReadBytes(folder_ / "out");
    err_ = ReadBytes(folder_ / "err");
    // A tool ended by a signal gives -1, which no expected exit code equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Must stay above folder_: members are initialised in the order of declaration, and folder_
  // takes its path from temp_.
  const TempFolder temp_;
  const fs::path folder_{temp_.path()};
  std::string out_, err_;
};

// Line 6 holds a misspelt word; the names of @words pass, also with letters joined to the front.
const std::string kSource =
    "@words בובי\n"
    "@topic טבע\n"
    "@passage גשם\n"
    "הילד הלך הביתה.\n"
    "\n"
    "הילד הלק לבובי, ובובי \"הלך\".\n";

TEST(HebrewWords, TakesTheHebrewWordsInReadingOrder) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // An apostrophe or double quote between letters belongs to the word, as in צה"ל, but marks
  // around a word do not: ב' gives ב. A hyphen ends a word, so ו-12 gives ו.
  const Case cases[] = {
      {"הדבורה עפה מפרח לפרח.", {"הדבורה", "עפה", "מפרח", "לפרח"}},
      {"\"מיאו!\" קרא (בקול)", {"מיאו", "קרא", "בקול"}},
      {"ג'ירפה של צה\"ל", {"ג'ירפה", "של", "צה\"ל"}},
      {"אדר ב' ו-12 Zimrona", {"אדר", "ב", "ו"}},
      {"abc 123", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(HebrewWords(c.text), c.words) << c.text;
}

TEST_F(SpellingFolder, WarnsOfUnknownWordsInEitherEncodingOfTheDictionary) {
  for (const char* set : {"UTF-8", "ISO8859-8"}) {
    WriteDictionary(set, {"הילד", "הלך", "הביתה", "טבע", "גשם"});
    const BuildResult built = BuildStoryFile(kSource);
    ASSERT_TRUE(built.errors.empty());
    EXPECT_EQ(built.words, std::vector<std::string>{"בובי"});
    const SpellingReport report = CheckSpelling(SplitStoryLines(built.bytes), built.words);
    EXPECT_EQ(report.notice, "") << set;
    ASSERT_EQ(report.warnings.size(), 1U) << set;
    // Stored line 5 is source line 6: the @words line is not stored.
    EXPECT_EQ(report.warnings[0].line, 5) << set;
    EXPECT_EQ(report.warnings[0].message, "warning: unknown word \"הלק\"") << set;
  }
  // The name of either file names the pair.
  setenv("ZIMRONA_HUNSPELL_DICT", (folder_ / "he.dic").c_str(), 1);
  // With no lines to check, an empty notice shows that the dictionary was found under this name
  // too.
  EXPECT_EQ(CheckSpelling({}, {}).notice, "");
}

TEST_F(SpellingFolder, BuildAndCheckNameTheLineOfEachUnknownWordAndStillSucceed) {
  const std::string source = Write("source.txt", kSource);
  const std::string built = (folder_ / "stories.dat").string();
  ASSERT_EQ(Run("build " + source + " -o " + built), 0) << err_;
  // Build reports the source line, 6. The 5 stored lines are the topic, the passage, two lines of
  // text and the blank one between them; the @words line is left out.
  EXPECT_EQ(out_, source + ":6: warning: unknown word \"הלק\"\n" + built +
                      ": 1 topic, 1 passage, 2 text lines in 5 lines, 1 unknown word\n");
  EXPECT_NE(err_.find("@words"), std::string::npos) << "how to allow a word that is right";

  // The story file does not hold the teacher's words: the check finds them in the source.
  EXPECT_EQ(Run("check " + built), 0);
  // Without the source's @words the name בובי is unknown, and so is לבובי, the same name with a
  // letter joined to it.
  EXPECT_EQ(Count(out_, "unknown word \"לבובי\""), 1U) << out_;
  EXPECT_EQ(Run("check " + built + " --words " + source), 0);
  EXPECT_EQ(Count(out_, "warning:"), 1U) << out_;
  EXPECT_NE(out_.find(built + ":5: warning: unknown word \"הלק\""), std::string::npos) << out_;
  EXPECT_EQ(Run("check " + built + " --words " + (folder_ / "missing.txt").string()), 2);
}

TEST_F(SpellingFolder, WithoutTheDictionaryTheCheckSaysSoOnceAndGoesOn) {
  const std::string source = Write("source.txt", kSource);
  const std::string built = (folder_ / "stories.dat").string();
  // The added topic has no passage under it; this build has to exit with 1 with or without a
  // dictionary.
  const std::string faulty = Write("faulty.txt", kSource + "@topic גשם\n");
  const std::string no_dictionary = "ZIMRONA_HUNSPELL_DICT=" + (folder_ / "none").string();
  struct Case {
    std::string arguments;
    int exit_code;  // as without the spelling check
  };
  // The order matters: the second case checks the file that the first one builds.
  const Case cases[] = {
      {"build " + source + " -o " + built, 0},
      {"check " + built, 0},
      {"build " + faulty + " -o " + built, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments, no_dictionary), c.exit_code) << c.arguments;
    EXPECT_EQ(Count(err_, "no Hebrew dictionary at"), 1U) << c.arguments << "\n" << err_;
    EXPECT_EQ(out_.find("warning:"), std::string::npos) << c.arguments;
  }
  // P is no hex digit and ends the escape, so the text looked for is two bytes, FE and P.
  EXPECT_NE(ReadBytes(built).find("\xFEP"), std::string::npos) << "the file is still written";
}

// With the Hebrew dictionary that the build installs, every word of the bundled stories is known
// or on their @words lines.
TEST(BundledStories, HaveNoUnknownWordOutsideTheirWordsLines) {
  unsetenv("ZIMRONA_HUNSPELL_DICT");
  const BuildResult built = BuildStoryFile(ReadBytes(ZIMRONA_SOURCE_DIR "/data/stories.txt"));
  ASSERT_TRUE(built.errors.empty());
  const SpellingReport report = CheckSpelling(SplitStoryLines(built.bytes), built.words);
  // Without a dictionary there would be a notice and no warnings, and the loop below would pass
  // with nothing checked.
  ASSERT_EQ(report.notice, "");
  for (const auto& w : report.warnings)
    ADD_FAILURE() << "source line " << built.source_lines[static_cast<std::size_t>(w.line) - 1]
                  << ": " << w.message;
}

}  // namespace
