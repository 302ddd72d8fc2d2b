// Story texts on their way to the screen. The file may hold control bytes; the few that the
// console would act on (bell, backspace, line feed, carriage return) and the hidden-place mark
// 0x16, which the board must keep for letters still to be found, become look-alike glyphs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/fixed_text.h"

// The glyph byte shown in place of a story byte.
constexpr std::uint8_t ShownStoryByte(std::uint8_t byte) {
  switch (byte) {
    case 0x07:
      return 0xF9;  // bullet
    case 0x08:
    case 0x0A:
      return 0xDB;  // inverse bullet and circle: a full block
    case 0x0D:
      return 0x0E;  // note: double note
    case 0x16:
      return 0xFE;  // bar: square
    default:
      return byte;
  }
}

template <std::size_t Max>
void ShowStoryBytesAsGlyphs(FixedText<Max>& text) {
  for (int pos = 1; pos <= static_cast<int>(text.size()); ++pos) {
    text.SetByte1(pos, ShownStoryByte(text.Byte1(pos)));
  }
}
