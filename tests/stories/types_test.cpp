// The shared value types: the fixed-maximum text and the 32-byte number set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "state/fixed_text.h"
#include "state/number_set.h"

namespace {

TEST(FixedText, AssignmentKeepsTheFirstCharactersUpToTheMaximum) {
  struct Case {
    std::string input;
    std::string expected;
  };
  // The last input contains a zero byte, so it is built with its length, 8. Six bytes must
  // survive, up to the x, which shows that the text goes by a stored length and does not stop at a
  // zero.
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"abcdef", "abcdef"},
      {"abcdefg", "abcdef"},
      {std::string("a\0b\xFE\x16xyz", 8), std::string("a\0b\xFE\x16x", 6)},
  };
  for (const auto& c : cases) {
    WrongText text;
    text = "zzzzzz";  // an earlier, longer value must not show through
    text = c.input;
    EXPECT_EQ(text.view(), c.expected) << c.input;
    EXPECT_EQ(text.size(), c.expected.size()) << c.input;
    EXPECT_EQ(WrongText(c.input).view(), c.expected) << c.input;
  }
}

TEST(FixedText, EachSizeHasItsOwnMaximum) {
  const std::string long_text(300, 'x');
  EXPECT_EQ(Text(long_text).size(), 255U);
  EXPECT_EQ(TitleText(long_text).size(), 40U);
  EXPECT_EQ(LineText(long_text).size(), 60U);
  EXPECT_EQ(WrongText(long_text).size(), 6U);
  // A longer text assigned from a shorter type keeps the whole of it; the other way round cuts.
  const LineText line(std::string(50, 'y'));
  Text wide;
  wide = line;
  EXPECT_EQ(wide.size(), 50U);
  TitleText narrow;
  narrow = line;
  EXPECT_EQ(narrow.view(), std::string(40, 'y'));
}

TEST(FixedText, AppendDropsWhatDoesNotFit) {
  struct Case {
    std::string start;
    std::string more;
    std::string expected;
  };
  // In "abcd" + "efgh" two of the six places are left, so "ef" goes in and "gh" is dropped; an
  // append that is too long is cut, not refused.
  const Case cases[] = {
      {"", "abc", "abc"},        {"ab", "cd", "abcd"}, {"abcd", "efgh", "abcdef"},
      {"abcdef", "g", "abcdef"}, {"abc", "", "abc"},
  };
  for (const auto& c : cases) {
    WrongText text(c.start);
    text.Append(c.more);
    EXPECT_EQ(text.view(), c.expected) << c.start << "+" << c.more;
  }
  WrongText pushed("abcde");
  pushed.PushBack('f');
  // The text is full after the 'f', so this character is dropped without any sign to the caller.
  pushed.PushBack('g');
  EXPECT_EQ(pushed.view(), "abcdef");
}

TEST(FixedText, BytesAreUnsignedAndOneBased) {
  // Byte1 counts from 1, while Byte and operator[] count from 0: Byte(3) and Byte1(4) are the same
  // place. The values above 0x7F would come out negative if the bytes were read as signed
  // characters.
  LineText text(std::string("\x80\xFE z", 4));
  EXPECT_EQ(text.Byte1(1), 0x80);
  EXPECT_EQ(text.Byte1(2), 0xFE);
  EXPECT_EQ(text.Byte(3), 'z');
  text.SetByte1(4, 0x16);
  EXPECT_EQ(text.view(), std::string("\x80\xFE \x16", 4));
  EXPECT_EQ(text[3], '\x16');
}

TEST(FixedText, AssigningAPartOfItselfWorks) {
  Text text("  hello");
  // The source is a view into the text's own bytes, so the copy overlaps its target: "hello" moves
  // two places forward over itself. Clearing the text before copying would destroy the source.
  text = text.view().substr(2);
  EXPECT_EQ(text.view(), "hello");
  text = text.view().substr(0, 4);
  EXPECT_EQ(text.view(), "hell");
  // The length to add has to be fixed before the text grows; four characters are added to four.
  text.Append(text);
  EXPECT_EQ(text.view(), "hellhell");
}

// Equality goes by the characters alone, so two types with different maximums compare equal when
// they hold the same text.
TEST(FixedText, ComparesWithTextsOfAnyMaximum) {
  const TitleText title("abc");
  const LineText line("abc");
  EXPECT_TRUE(title == line);
  EXPECT_TRUE(title == "abc");
  EXPECT_FALSE(title == "abcd");
  EXPECT_FALSE(line == TitleText("ab"));
  EXPECT_TRUE(Text() == "");
  EXPECT_TRUE(Text().empty());
  Text cleared("x");
  cleared.Clear();
  EXPECT_TRUE(cleared.empty());
}

TEST(NumberSet, MemberKIsBitKMod8OfByteKDiv8) {
  struct Case {
    int member;
    std::size_t byte;
    std::uint8_t bit;
  };
  // For example 0x9A is 154 = 19 * 8 + 2, so it is bit 2 (0x04) of byte 19.
  const Case cases[] = {
      {0, 0, 0x01}, {1, 0, 0x02},     {7, 0, 0x80},     {8, 1, 0x01},
      {9, 1, 0x02}, {0x80, 16, 0x01}, {0x9A, 19, 0x04}, {255, 31, 0x80},
  };
  for (const auto& c : cases) {
    NumberSet set;
    set.Add(c.member);
    NumberSet expected;
    expected.bytes[c.byte] = c.bit;
    // Comparing all 32 bytes also shows that Add left the other bytes at zero.
    EXPECT_EQ(set.bytes, expected.bytes) << c.member;
    EXPECT_TRUE(set.Contains(c.member)) << c.member;
    for (int other = 0; other < 256; ++other) {
      if (other != c.member) {
        EXPECT_FALSE(set.Contains(other)) << c.member << " " << other;
      }
    }
    set.Remove(c.member);
    EXPECT_TRUE(set.Empty()) << c.member;
  }
}

TEST(NumberSet, ReadsStraightFromThirtyTwoRawBytes) {
  // The memcpy below fills the object as raw memory, so the set must consist of exactly its 32
  // bytes, with no padding or further field.
  static_assert(sizeof(NumberSet) == 32);
  unsigned char raw[32] = {};
  raw[0] = 0x05;   // 0 and 2
  raw[12] = 0x40;  // 102
  raw[31] = 0x81;  // 248 and 255
  NumberSet set;
  std::memcpy(&set, raw, sizeof raw);
  // Byte 12 starts at number 96, so its bit 6 (0x40) is 102; byte 31 starts at 248, so 0x81 gives
  // 248 and 255.
  for (int k = 0; k < 256; ++k) {
    const bool expected = k == 0 || k == 2 || k == 102 || k == 248 || k == 255;
    EXPECT_EQ(set.Contains(k), expected) << k;
  }
}

TEST(NumberSet, NumbersOutsideTheRangeAreNeverMembersAndChangeNothing) {
  NumberSet set;
  // Cut down to one byte, these numbers would become 255, 0, 232 and 0, which are valid members.
  // The range therefore has to be checked on the full int.
  for (int k : {-1, 256, 1000, -256}) {
    set.Add(k);
    EXPECT_FALSE(set.Contains(k)) << k;
  }
  EXPECT_TRUE(set.Empty());
  set.Add(3);
  set.Add(200);
  // Removing a number out of range must leave the members already there untouched.
  set.Remove(-1);
  set.Remove(256);
  EXPECT_TRUE(set.Contains(3));
  EXPECT_TRUE(set.Contains(200));
  EXPECT_FALSE(set.Empty());
  set.Remove(3);
  EXPECT_FALSE(set.Contains(3));
  EXPECT_TRUE(set.Contains(200));
  set.Clear();
  EXPECT_TRUE(set.Empty());
  EXPECT_EQ(set, NumberSet{});
}

}  // namespace
