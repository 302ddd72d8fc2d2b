// Topic and passage titles from the header lines, the passage count, and the "ERROR!" stop.
#include "stories/story_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "stories/story_store.h"
#include "story_fixtures.h"
#include "support/headless.h"

namespace {

using StoryIndex = StoryTest;

TEST(ReadWholeNumber, ReadsAsTheRunTimeReadsAWholeNumber) {
  struct Case {
    const char* text;
    std::int16_t expected;
  };
  // Leading blanks are passed over, but a tab, or a blank after the digits, spoils the number, and
  // a spoiled number reads as 0. A $ after the optional sign starts hexadecimal, so -$10 is -16.
  // The value must fit a signed 16-bit number: $7FFF gives 32767, while $8000 would be 32768 and
  // gives 0.
  const Case cases[] = {
      {"12", 12},
      {"  12", 12},
      {"12 ", 0},
      {"1 2", 0},
      {"007", 7},
      {"+7", 7},
      {"-3", -3},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"", 0},
      {"   ", 0},
      {"+", 0},
      {"$", 0},
      {"-$", 0},
      {"1a", 0},
      {"0x10", 0},
      {"$G", 0},
      {"\t5", 0},
      {"+-1", 0},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", 0},
      {"99999999", 0},
      {"$7FFF", 32767},
      {"$8000", 0},
      {"0", 0},
      {"\xFE"
       "2",
       0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadWholeNumber(c.text), c.expected) << '"' << c.text << '"';
}

TEST(HeaderLines, AreKnownByTheirFirstTwoBytes) {
  struct Case {
    std::string line;
    bool topic;
    bool passage;
  };
  // The mark must be the first byte and another byte must follow it. A capital P there makes a
  // passage header; the other second bytes tried, even a small p or another mark, make a topic
  // header. The line with a blank before its mark is neither, although such a line does end a
  // passage when its text is loaded.
  const Case cases[] = {
      {kMark + "T" + kMark + "xxxxxx1", true, false},
      {kMark + "P" + kMark + "title", false, true},
      {kMark + "P", false, true},
      {kMark + "p", true, false},
      {kMark + kMark, true, false},
      {kMark, false, false},
      {" " + kMark + "T", false, false},
      {"", false, false},
      {"text", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTopicHeader(Text(c.line)), c.topic) << c.line;
    EXPECT_EQ(IsPassageHeader(Text(c.line)), c.passage) << c.line;
  }
}

// The example of a valid file: two topics with two passages and one.
std::string ExampleFile() {
  // The passage headers begin with the same mark as the topic headers, so finding two topics here
  // also shows that no passage was taken for one.
  return StoryFile({TopicLine("Animals", "2"), PassageLine("The cat"), "text one", "text two", "",
                    UntitledPassageLine(), "only text", TopicLine("Trees", "1"),
                    kMark + "P7" + kMark + "The tree", "tree text"});
}

TEST_F(StoryIndex, TopicTitlesAndCountsComeFromTheTopicHeaders) {
  StoreStoryText(ExampleFile());
  BuildTopicIndex();
  EXPECT_EQ(TopicCount, 2);
  // Entry 0 is no topic of the file: it holds a filler title and a count of 1, and the file's
  // topics are numbered from 1.
  EXPECT_EQ(TopicTitles[0], FillerTitle);
  EXPECT_EQ(TopicTitles[1], "Animals");
  EXPECT_EQ(TopicTitles[2], "Trees");
  EXPECT_EQ(PassageCounts[0], 1);
  EXPECT_EQ(PassageCounts[1], 2);
  EXPECT_EQ(PassageCounts[2], 1);
}

TEST_F(StoryIndex, OneTopicHeaderGivesItsTitleAndCount) {
  struct Case {
    const char* name;
    std::string header;
    std::string title;
    std::int16_t count;
  };
  // The count is what follows the six characters after the second mark: of 9999993 six nines are
  // skipped and 3 is left. It is read by the whole-number rules tested above, so "12 " gives 0. A
  // count outside the limits is drawn in: 25 becomes 20 and -2 becomes 0.
  const Case cases[] = {
      {"count 12", TopicLine("T", "12"), "T", 12},
      {"blanks before the count", TopicLine("T", "  12"), "T", 12},
      {"a blank after the count", TopicLine("T", "12 "), "T", 0},
      {"no count", TopicLine("T", ""), "T", 0},
      {"the six skipped characters may be digits", kMark + "T" + kMark + "9999993", "T", 3},
      {"45-character title keeps 40", TopicLine(std::string(45, 't'), "1"), std::string(40, 't'),
       1},
      {"empty title", TopicLine("", "4"), "", 4},
      // Without a second mark the title is empty and six characters of the rest are skipped.
      {"no second mark", kMark + "abcdef5", "", 5},
      {"no second mark, short", kMark + "ab", "", 0},
      {"count above 20 is held at 20", TopicLine("T", "25"), "T", 20},
      {"negative count lists no passages", TopicLine("T", "-2"), "T", 0},
      {"a line feed in the title shows as a glyph", TopicLine("a\nb", "1"),
       "a\xDB"
       "b",
       1},
  };
  for (const auto& c : cases) {
    // The cases share one test, so the fixture's own reset does not run between them.
    ResetStoryIndex();
    // The plain text before the header and the passage header after it must leave the topic count
    // at 1.
    StoreStoryText(StoryFile({"before", c.header, PassageLine("p")}));
    BuildTopicIndex();
    ASSERT_EQ(TopicCount, 1) << c.name;
    EXPECT_EQ(TopicTitles[1].view(), c.title) << c.name;
    EXPECT_EQ(PassageCounts[1], c.count) << c.name;
  }
}

TEST_F(StoryIndex, TopicsPastTheTwentiethAreNotListed) {
  std::vector<std::string> lines;
  // Numbered titles show which headers were kept: entry 20 must hold "topic 20", so the surplus is
  // dropped from the end.
  for (int t = 1; t <= 25; ++t) lines.push_back(TopicLine("topic " + std::to_string(t), "1"));
  StoreStoryText(StoryFile(lines));
  BuildTopicIndex();
  EXPECT_EQ(TopicCount, 20);
  EXPECT_EQ(TopicTitles[20], "topic 20");
  EXPECT_EQ(PassageCounts[20], 1);
}

TEST_F(StoryIndex, PassageTitlesOfATopic) {
  struct Case {
    const char* name;
    std::vector<std::string> file;
    std::int16_t topic;
    std::vector<std::string> titles;  // PassageTitles[1..]
  };
  const std::string t45(45, 'T');
  // An untitled passage is named by its place in the topic and the topic's title. "(2) " takes
  // four of the 40 characters, so 36 of the 45 letters of t45 remain. For topic 0 the passage
  // before the first topic header is taken, and its name is built from the filler title.
  const Case cases[] = {
      {"titled and untitled",
       {TopicLine("Animals", "2"), PassageLine("The cat"), "x", UntitledPassageLine(), "y"},
       1,
       {"The cat", "(2) Animals"}},
      {"the second topic",
       {TopicLine("A", "1"), PassageLine("a1"), TopicLine("B", "2"), PassageLine("b1"),
        kMark + "P7" + kMark + "b2"},
       2,
       {"b1", "b2"}},
      {"untitled title cut to 40",
       {TopicLine(t45, "2"), PassageLine("p1"), UntitledPassageLine()},
       1,
       {"p1", "(2) " + std::string(36, 'T')}},
      {"the title is everything after the mark",
       {TopicLine("A", "1"), kMark + "Pxyz" + kMark + "title " + kMark + "more"},
       1,
       {"title " + kMark + "more"}},
      {"topic 0 takes the first passage header of the file",
       {"stray", UntitledPassageLine(), TopicLine("A", "1"), PassageLine("a1")},
       0,
       {std::string("(1) ") + FillerTitle}},
      {"an overstated count runs on into the next topic",
       {TopicLine("A", "3"), PassageLine("a1"), PassageLine("a2"), TopicLine("B", "1"),
        PassageLine("b1")},
       1,
       {"a1", "a2", "b1"}},
  };
  for (const auto& c : cases) {
    // A build does not clear titles above the topic's count, so without this reset the check of
    // the entry after the last could see a title of the case before.
    ResetStoryIndex();
    StoreStoryText(StoryFile(c.file));
    BuildTopicIndex();
    BuildPassageTitles(c.topic);
    for (std::size_t p = 0; p < c.titles.size(); ++p) {
      EXPECT_EQ(PassageTitles[p + 1].view(), c.titles[p]) << c.name << ", passage " << p + 1;
    }
    // This entry must still be empty, which catches a build that writes one title too many.
    EXPECT_TRUE(PassageTitles[c.titles.size() + 1].empty()) << c.name;
  }
}

TEST_F(StoryIndex, EntriesAboveTheCountKeepTheTitlesOfTheTopicBefore) {
  StoreStoryText(StoryFile({TopicLine("A", "3"), PassageLine("a1"), PassageLine("a2"),
                            PassageLine("a3"), TopicLine("B", "1"), PassageLine("b1")}));
  BuildTopicIndex();
  BuildPassageTitles(1);
  // Topic 2 has one passage and so overwrites entry 1 alone. Code that shows the titles has to
  // stop at the topic's PassageCounts entry, or it would list a2 and a3 under topic B.
  BuildPassageTitles(2);
  EXPECT_EQ(PassageTitles[1], "b1");
  EXPECT_EQ(PassageTitles[2], "a2");
  EXPECT_EQ(PassageTitles[3], "a3");
}

TEST_F(StoryIndex, ACountPastTheLastLineStopsThereAndNoTitlePast20IsWritten) {
  std::vector<std::string> lines = {TopicLine("A", "20")};
  for (int p = 1; p <= 5; ++p) lines.push_back(PassageLine("a" + std::to_string(p)));
  StoreStoryText(StoryFile(lines));
  BuildTopicIndex();
  // The count says 20 but five headers exist, so entry 6 is the first without a header. The
  // planted title shows that the build leaves it untouched instead of blanking it.
  PassageTitles[6] = "earlier";
  BuildPassageTitles(1);
  EXPECT_EQ(PassageTitles[5], "a5");
  EXPECT_EQ(PassageTitles[6], "earlier");
  EXPECT_TRUE(StoryLinesEnded());

  // 25 passage headers under a count of 25: the count is held at 20, the rest is not read.
  lines = {TopicLine("A", "25")};
  for (int p = 1; p <= 25; ++p) lines.push_back(PassageLine("a" + std::to_string(p)));
  StoreStoryText(StoryFile(lines));
  BuildTopicIndex();
  // Entry 0 must keep this title, because passages are numbered from 1.
  PassageTitles[0] = FillerTitle;
  BuildPassageTitles(1);
  EXPECT_EQ(PassageTitles[20], "a20");
  EXPECT_EQ(PassageTitles[0], FillerTitle);
}

// Ends the program when the topic search runs out of lines.
std::int16_t g_topic = 0;
// RunWithExitChain is handed a function without arguments, so the topic number travels in g_topic,
// which has to be set before the run.
void BuildTitlesBody() {
  BuildPassageTitles(g_topic);
}

TEST_F(StoryIndex, RunningOutOfLinesInTheTopicSearchShowsErrorAndEndsWithCode0) {
  struct Case {
    const char* name;
    std::vector<std::string> file;
    std::int16_t topic;
  };
  // In the second case topic B is in the file, yet the program still stops, because its header
  // uses up the last line.
  const Case cases[] = {
      {"topic beyond the file", {TopicLine("A", "1"), PassageLine("a1"), "text"}, 2},
      {"topic header is the last line",
       {TopicLine("A", "1"), PassageLine("a1"), TopicLine("B", "0")},
       2},
      {"empty store, topic 0", {}, 0},
      {"negative topic", {TopicLine("A", "1"), PassageLine("a1")}, -1},
  };
  for (const auto& c : cases) {
    HeadlessScreen screen;
    StoreStoryText(StoryFile(c.file));
    BuildTopicIndex();
    // Drops the message of the case before, as the last check expects exactly one.
    ClearExitMessages();
    SetTextMode(3);
    // Starting away from the left edge shows that the message is written at the cursor: its six
    // characters fill columns 5 to 10 of row 3, columns 1 to 4 stay blank, and the cursor ends at
    // the start of row 4.
    MoveCursor(5, 3);
    g_topic = c.topic;
    EXPECT_EQ(RunWithExitChain(BuildTitlesBody), 0) << c.name;
    EXPECT_EQ(ScreenRow(3, 5, 10), "ERROR!") << c.name;
    EXPECT_EQ(ScreenRow(3, 1, 4), "    ") << c.name;
    EXPECT_EQ(CursorColumn(), 1) << c.name;
    EXPECT_EQ(CursorRow(), 4) << c.name;
    EXPECT_EQ(ExitMessages(), std::vector<std::string>{"ERROR!"}) << c.name;
  }
}

TEST_F(StoryIndex, ATopicThatIsThereDoesNotStopTheProgram) {
  HeadlessScreen screen;
  StoreStoryText(StoryFile({TopicLine("A", "1"), PassageLine("a1")}));
  BuildTopicIndex();
  g_topic = 1;
  // A stop with "ERROR!" gives 0 as well, so the code alone cannot tell the two endings apart. The
  // empty message list and the blank screen row show that the body ran to its end.
  EXPECT_EQ(RunWithExitChain(BuildTitlesBody), 0);
  EXPECT_TRUE(ExitMessages().empty());
  EXPECT_EQ(PassageTitles[1], "a1");
  EXPECT_EQ(ScreenRow(1, 1, 6), "      ");
}

}  // namespace
