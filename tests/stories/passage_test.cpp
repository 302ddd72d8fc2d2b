// Loading the chosen passage's text lines from the store.
#include "stories/passage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stories/story_store.h"
#include "stories/story_text.h"
#include "story_fixtures.h"

namespace {

using Passage = StoryTest;

// Copies entries 1 to PassageLineCount, so entry 0 is left out and a count of 0 gives an empty
// list. Comparing whole lists checks the count and the text together.
std::vector<std::string> LoadedLines() {
  std::vector<std::string> lines;
  for (int i = 1; i <= PassageLineCount; ++i) lines.push_back(PassageLines[i].str());
  return lines;
}

TEST_F(Passage, LoadsTheTrimmedTextLinesOfTheChosenPassage) {
  struct Case {
    const char* name;
    std::vector<std::string> file;
    std::int16_t topic;
    std::int16_t passage;
    std::vector<std::string> lines;
  };
  // Passages are counted on from the topic's own header, and a topic header met on the way is
  // passed over without being counted. Topic 1, passage 3 therefore goes past a1 and the untitled
  // passage, passes the header of B and lands on b1, whose text is "four".
  const std::vector<std::string> example = {TopicLine("A", "2"),
                                            PassageLine("a1"),
                                            "one",
                                            "two",
                                            "",
                                            UntitledPassageLine(),
                                            "three",
                                            TopicLine("B", "1"),
                                            kMark + "P7" + kMark + "b1",
                                            "four"};
  // The last case splits its literals because a hex escape takes in the hex digits after it: \x16
  // directly followed by b would be one longer escape. In that case 0x07 becomes 0xF9, 0x0A and
  // 0x08 both become 0xDB, 0x16 becomes 0xFE, and 0x01 stays.
  const Case cases[] = {
      {"first passage", example, 1, 1, {"one", "two"}},
      {"second passage, untitled", example, 1, 2, {"three"}},
      {"last passage ends at the end of the store", example, 2, 1, {"four"}},
      {"a passage beyond the topic's count runs on into the next topic", example, 1, 3, {"four"}},
      {"blanks are trimmed at both ends, inner blanks stay",
       {TopicLine("A", "1"), PassageLine("a1"), "   a b  ", "c  "},
       1,
       1,
       {"a b", "c"}},
      {"empty lines and lines of blanks are skipped",
       {TopicLine("A", "1"), PassageLine("a1"), "", "     ", "x", "", "y"},
       1,
       1,
       {"x", "y"}},
      {"a header with leading blanks ends the passage",
       {TopicLine("A", "1"), PassageLine("a1"), "x", "  " + kMark + "whatever", "y"},
       1,
       1,
       {"x"}},
      {"a lone mark ends the passage",
       {TopicLine("A", "1"), PassageLine("a1"), "x", kMark, "y"},
       1,
       1,
       {"x"}},
      {"a header followed at once by a header",
       {TopicLine("A", "2"), PassageLine("a1"), PassageLine("a2"), "x"},
       1,
       1,
       {}},
      {"only the trimmed 60 characters are kept",
       {TopicLine("A", "1"), PassageLine("a1"), "  " + std::string(70, 'w')},
       1,
       1,
       {std::string(60, 'w')}},
      {"the passage header is the last line", {TopicLine("A", "1"), PassageLine("a1")}, 1, 1, {}},
      {"a topic beyond the file", example, 3, 1, {}},
      {"a passage beyond the file", example, 2, 2, {}},
      {"a negative passage", example, 1, -1, {}},
      {"control bytes show as glyphs and 0x16 is never a hidden place",
       {TopicLine("A", "1"), PassageLine("a1"),
        "a\x16"
        "b\x07"
        "c\nd\x08"
        "e\x01"},
       1,
       1,
       {"a\xFE"
        "b\xF9"
        "c\xDB"
        "d\xDB"
        "e\x01"}},
  };
  for (const auto& c : cases) {
    StoreStoryText(StoryFile(c.file));
    // A line and a count are planted before the load, so the cases that expect an empty list fail
    // if a load that finds no text leaves the old count of 1 standing.
    PassageLines[1] = "left from before";
    PassageLineCount = 1;
    LoadPassage(c.topic, c.passage);
    EXPECT_EQ(LoadedLines(), c.lines) << c.name;
  }
}

TEST_F(Passage, KeepsTheFirstTenTextLines) {
  std::vector<std::string> file = {TopicLine("A", "2"), PassageLine("a1")};
  for (int k = 1; k <= 12; ++k) file.push_back("line " + std::to_string(k));
  file.push_back(PassageLine("a2"));
  file.push_back("next passage");
  StoreStoryText(StoryFile(file));
  LoadPassage(1, 1);
  // Stops here on a wrong count, before entry 10 is read.
  ASSERT_EQ(PassageLineCount, kMaxPassageLines);
  EXPECT_EQ(PassageLines[1], "line 1");
  EXPECT_EQ(PassageLines[10], "line 10");
  LoadPassage(1, 2);
  EXPECT_EQ(LoadedLines(), std::vector<std::string>{"next passage"});
}

TEST(ShownStoryByte, OnlyTheBytesTheConsoleWouldActOnOrTakeForAHiddenPlaceChange) {
  // Goes through all 256 values, so the five bytes named below are shown to be the whole set that
  // changes.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    const std::uint8_t shown = ShownStoryByte(byte);
    const bool changed = b == 0x07 || b == 0x08 || b == 0x0A || b == 0x0D || b == 0x16;
    EXPECT_EQ(shown != byte, changed) << b;
    // Covers the replacements as well as 0x16 itself: no byte may turn into the value that stands
    // for a hidden place.
    EXPECT_NE(shown, 0x16) << b;
    // The replacement is never a letter, so words stay as they were.
    EXPECT_EQ(shown >= 0x80 && shown <= 0x9A, b >= 0x80 && b <= 0x9A) << b;
  }
}

}  // namespace
