#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

TEST(Utf8, TakesOneCodePointOrNoneAndLeavesTheRest) {
  struct Case {
    std::string_view bytes;
    std::optional<char32_t> expected;
    std::size_t left;  // bytes left after it
  };
  const Case cases[] = {
      {"a!", U'a', 1},
      {"\xD7\x90x", U'\u05D0', 1},  // alef
      {"\xE2\x94\x80", U'\u2500', 0},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 0},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 0},
      {"", std::nullopt, 0},
      {"\xD7", std::nullopt, 1},                  // cut short
      {"\xE2\x94", std::nullopt, 2},              // cut short
      {"\x90\x90", std::nullopt, 2},              // a stray continuation byte
      {"\xD7x", std::nullopt, 2},                 // broken by a plain byte
      {"\xC0\xAF", std::nullopt, 2},              // overlong "/"
      {"\xE0\x80\xAF", std::nullopt, 3},          // overlong "/"
      {"\xF0\x80\x80\xAF", std::nullopt, 4},      // overlong "/"
      {"\xED\xA0\x80", std::nullopt, 3},          // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt, 4},      // beyond U+10FFFF
      {"\xF8\x88\x80\x80\x80", std::nullopt, 5},  // no lead byte of UTF-8
  };
  for (const Case& c : cases) {
    std::string_view text = c.bytes;
    EXPECT_EQ(TakeUtf8CodePoint(text), c.expected) << testing::PrintToString(c.bytes);
    EXPECT_EQ(text.size(), c.left) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, TheByteThatBreaksACharacterMayStartTheNext) {
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.Feed(0xE2), Utf8Decoder::Result::kMore);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_EQ(decoder.Feed(0xD7), Utf8Decoder::Result::kError);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Feed(0xD7), Utf8Decoder::Result::kMore);
  EXPECT_EQ(decoder.Feed(0x91), Utf8Decoder::Result::kDone);
  EXPECT_EQ(decoder.CodePoint(), U'\u05D1');
}

TEST(Utf8, PrintableTextHasNothingThatActsOnATerminal) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  const Case cases[] = {
      {"\xD7\x90 folder \xE2\x94\x80", "\xD7\x90 folder \xE2\x94\x80"},  // kept as it was
      {"a\x1B[2Jb\x07\x7F", "a?[2Jb??"},                                 // C0 and DEL
      {"\xC2\x9B"
       "2J",
       "?2J"},                   // C1 CSI in UTF-8
      {"\xC2\xA0", "\xC2\xA0"},  // just past C1
      {"\xFF\xD7", "??"},        // not UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(PrintableUtf8(c.text), c.shown) << c.text;
}

}  // namespace
