#include "host/terminal/term_output.h"

#include "platform/colours.h"
#include "platform/cp862.h"

namespace {
// PC colour order is blue, green, cyan, red, magenta, brown, grey; the terminal's is red, green,
// brown, blue, magenta, cyan, grey.
constexpr std::uint8_t kTermBase[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

std::uint8_t TermColour(int pc_colour) {
  const auto c = static_cast<unsigned>(pc_colour) & 15U;
  return static_cast<std::uint8_t>(kTermBase[c & 7U] + (c & 8U));
}

TermCell RenderCell(std::uint8_t ch, std::uint8_t attribute, const TermCaps& caps, bool blink_off) {
  TermCell cell;
  cell.glyph = Cp862Glyph(ch);
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 7;
  const bool blinking = (attribute & kBlinkBit) != 0;
  cell.foreground = TermColour(foreground);
  cell.background = TermColour(background);
  if (caps.colours < 16) {
    cell.bold = foreground >= 8;
    cell.foreground = static_cast<std::uint8_t>(cell.foreground & 7);
    // Eight-colour terminals often have only 64 pairs, one short of 1 + 64: grey on grey, the
    // last pair, is drawn in black on grey instead (blank when the text would not show anyway).
    if (caps.colour_pairs <= 64 && cell.foreground == 7 && cell.background == 7) {
      cell.foreground = 0;
      if (!cell.bold) cell.glyph = U' ';
    }
  }
  if (blinking) {
    if (caps.blink_reliable) {
      cell.blink = true;
    } else if (blink_off) {
      cell.glyph = U' ';
    }
  }
  return cell;
}

int PairNumber(const TermCell& cell, const TermCaps& caps) {
  if (caps.colours < 8) return 0;
  const int foregrounds = caps.colours >= 16 ? 16 : 8;
  const int pair = 1 + cell.background * foregrounds + cell.foreground;
  return pair < caps.colour_pairs ? pair : 0;
}

int AreaColumn(int screen_column, int screen_columns) {
  return screen_columns == 40 ? screen_column - 1 + 20 : screen_column - 1;
}

TermFrame RenderFrame(const ScreenView& view, const TermCaps& caps, bool blink_off) {
  TermFrame frame;
  frame.fill(RenderCell(' ', Attribute(kLightGrey, kBlack), caps, false));
  const int columns = ViewColumns(view);
  for (int row = 0; row < kAreaRows && row < view.rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const int cell = row * columns + column - 1;
      const std::uint8_t ch = view.cells[2 * cell];
      const std::uint8_t attribute = view.cells[2 * cell + 1];
      frame[static_cast<std::size_t>(row * kAreaColumns + AreaColumn(column, columns))] =
          RenderCell(ch, attribute, caps, blink_off);
    }
  }
  return frame;
}

Placement PlaceArea(int terminal_columns, int terminal_rows) {
  Placement placement;
  if (terminal_columns < kAreaColumns || terminal_rows < kAreaRows) return placement;
  placement.fits = true;
  placement.left = (terminal_columns - kAreaColumns) / 2;
  placement.top = (terminal_rows - kAreaRows) / 2;
  return placement;
}
