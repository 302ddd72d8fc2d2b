#include "ui/number_strip.h"

#include <string>

#include "platform/colours.h"
#include "platform/crt.h"
#include "ui/boxes.h"

namespace {

constexpr int kBaseColumn = 39;
constexpr int kMostCells = 8;

// One row of the frame: the first cell's piece, a joined piece for each further cell, the end.
std::string StripRow(std::string_view first_piece, std::string_view next_piece, int cells,
                     std::string_view end) {
  std::string text(first_piece);
  for (int k = 1; k < cells; ++k) text.append(next_piece);
  text.append(end);
  return text;
}

void WriteEndingAt36(int row, const std::string& text) {
  WriteAt(kBaseColumn - 2 - static_cast<int>(text.size()), row, text);
}

}  // namespace

void DrawNumberStrip(int row, std::string_view label, int current, int first, int last,
                     NumberSet disabled) {
  const std::string own_label(label);
  // Cells hold one digit, and eight cells reach column 4: a wider range would run the strip off
  // the left of the row, so its higher numbers are left out.
  if (first < 0) first = 0;
  if (last > 9) last = 9;
  if (last > first + kMostCells - 1) last = first + kMostCells - 1;
  const int cells = last < first ? 0 : last - first + 1;

  WriteAt(2, row, std::string(78, ' '));
  MoveCursor(kBaseColumn - 1, row);
  SetForeground(kYellow);
  ConsoleWrite(":");
  ConsoleWrite(own_label);

  if (cells > 0) {
    SetForeground(kLightGrey);
    WriteEndingAt36(row - 1, StripRow("\xC9\xCD\xCD\xCD", "\xCB\xCD\xCD\xCD", cells, "\xBB"));
    WriteEndingAt36(row, StripRow("\xBA   ", "\xBA   ", cells, "\xBA"));
    WriteEndingAt36(row + 1, StripRow("\xC8\xCD\xCD\xCD", "\xCA\xCD\xCD\xCD", cells, "\xBC"));
    for (int k = last; k >= first; --k) {
      if (k == current) {
        SetForeground(kBlack);
        SetBackground(kWhite);
      } else {
        SetForeground(disabled.Contains(k) ? kDarkGrey : kWhite);
        SetBackground(kBlack);
      }
      WriteAt(kBaseColumn - 6 - 4 * (k - first), row, " ");
      ConsoleWriteInt(k);
      ConsoleWrite(" ");
    }
  }
  SetForeground(kWhite);
  SetBackground(kBlack);
}
