#include "platform/cp862.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Every host takes a typed character through the same rule.
TEST(Cp862, TypedCharactersTheGameTakes) {
  struct Case {
    char32_t typed;
    std::optional<std::uint8_t> byte;
  };
  const Case cases[] = {
      {U'a', 'a'},
      {U' ', ' '},
      {U'~', '~'},
      {U'\u05D0', 0x80},          // alef
      {U'\u05EA', 0x9A},          // tav
      {U'\u2500', 0xC4},          // a box line, in the upper half
      {U'\u2665', std::nullopt},  // ♥ is byte 3's picture: never Ctrl-C
      {U'\u263A', std::nullopt},  // ☺, byte 1's
      {0x7F, std::nullopt},
      {0x1B, std::nullopt},
      {U'\u20AC', std::nullopt},  // € is not there
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TypedCharacterByte(c.typed), c.byte) << static_cast<unsigned>(c.typed);
  }
}

}  // namespace
