// What the terminal shows for the cells: each cell's glyph, terminal colours and attributes, and
// where the 80x25 area stands in the terminal. Pure: no terminal needed, so tests check it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/console_backend.h"

inline constexpr int kAreaColumns = 80;
inline constexpr int kAreaRows = 25;

// What the terminal can do, read once when it is taken.
struct TermCaps {
  int colours = 256;           // the terminal's colour count (0: none)
  int colour_pairs = 65536;    // how many foreground/background pairs it has
  bool blink_reliable = true;  // the terminal blinks text itself
};

// One cell as the terminal draws it: colours are the terminal's own numbers.
struct TermCell {
  char32_t glyph = U' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool bold = false;   // bright foregrounds on terminals of fewer than 16 colours
  bool blink = false;  // the terminal's own blinking
  bool operator==(const TermCell&) const = default;
};

// The terminal's colour for a PC colour 0-15: the same colours in another order (PC 1 is blue,
// the terminal's 1 is red), the bright ones 8 higher.
std::uint8_t TermColour(int pc_colour);

// The cell for a character and attribute byte. blink_off is the dark half of the blink period when
// the terminal cannot blink by itself: blinking cells then show blank.
TermCell RenderCell(std::uint8_t ch, std::uint8_t attribute, const TermCaps& caps, bool blink_off);

// The colour pair number (1 and up) for a cell's colours, or 0 when the terminal has no colours.
int PairNumber(const TermCell& cell, const TermCaps& caps);

// The whole 80x25 area: in the 40-column mode the screen stands in the middle 40 columns, screen
// column c at area column c + 20, the rest blank.
using TermFrame = std::array<TermCell, kAreaColumns * kAreaRows>;
TermFrame RenderFrame(const ScreenView& view, const TermCaps& caps, bool blink_off);
// The 0-based area column of a 1-based screen column.
int AreaColumn(int screen_column, int screen_columns);

// Where the area stands in a terminal of the given size; fits is false when it is too small.
struct Placement {
  bool fits = false;
  int left = 0;  // terminal column of area column 0
  int top = 0;
};
Placement PlaceArea(int terminal_columns, int terminal_rows);
