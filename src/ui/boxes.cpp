/*
 * Draws boxes, frames and menu lines as text written at 1-based screen positions. WriteAt moves
 * the cursor and then writes, and the other drawing functions build on it; the two frame styles
 * share OpenFrame, while DrawBox writes whole rows. Colours are state shared with the caller: each
 * function sets only some of them and leaves them set, so the order of calls decides what a later
 * write looks like.
 */
#include "ui/boxes.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/colours.h"
#include "platform/crt.h"

namespace {

struct FrameStyle {
  char top_left, horizontal, top_right, vertical, bottom_left, bottom_right;
};

constexpr FrameStyle kSingle = {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
constexpr FrameStyle kDouble = {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};

// With n zero or negative only the two end pieces remain, so a row is never shorter than two
// characters.
std::string Run(char first, char middle, int n, char last) {
  std::string text(1, first);
  if (n > 0) text.append(static_cast<std::size_t>(n), middle);
  text.push_back(last);
  return text;
}

void OpenFrame(const FrameStyle& style, int x1, int y1, int x2, int y2, int background) {
  SetBackground(background);
  // Columns strictly between the corners: 29 to 50 gives 20, and the row with its corners fills 22
  // cells.
  const int n = x2 - x1 - 1;
  WriteAt(x1, y1, Run(style.top_left, style.horizontal, n, style.top_right));
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    // The piece is a single char with no terminator, so the view is given its length of 1.
    WriteAt(x1, y, std::string_view(&style.vertical, 1));
    WriteAt(x2, y, std::string_view(&style.vertical, 1));
  }
  WriteAt(x1, y2, Run(style.bottom_left, style.horizontal, n, style.bottom_right));
}

}  // namespace

void WriteAt(int column, int row, std::string_view text) {
  MoveCursor(column, row);
  ConsoleWrite(text);
}

void DrawBox(int x1, int y1, int x2, int y2, int background) {
  SetBackground(background);
  const int n = x2 - x1 - 1;
  WriteAt(x1, y1, Run(kSingle.top_left, kSingle.horizontal, n, kSingle.top_right));
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    WriteAt(x1, y, Run(kSingle.vertical, ' ', n, kSingle.vertical));
  }
  WriteAt(x1, y2, Run(kSingle.bottom_left, kSingle.horizontal, n, kSingle.bottom_right));
}

void DrawDoubleFrame(int x1, int y1, int x2, int y2, int background) {
  OpenFrame(kDouble, x1, y1, x2, y2, background);
}

void DrawFrame(int x1, int y1, int x2, int y2, int background) {
  OpenFrame(kSingle, x1, y1, x2, y2, background);
  SetForeground(kWhite);
}

void EraseFrame(int x1, int y1, int x2, int y2, int background) {
  SetForeground(kWhite);
  SetBackground(background);
  const int width = x2 - x1 + 1;
  // A negative width would turn into a huge size_t, so reversed corners give an empty text.
  const std::string blanks(static_cast<std::size_t>(width > 0 ? width : 0), ' ');
  WriteAt(x1, y1, blanks);
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    WriteAt(x1, y, " ");
    WriteAt(x2, y, " ");
  }
  WriteAt(x1, y2, blanks);
}

void ShowInfoLine(int row, std::string_view label, std::string_view value) {
  WriteAt(2, row, std::string(78, ' '));
  // The 2 is for " :". A label of 5 and a value of 3 make w 10, so writing starts at column 50 and
  // ends at 59.
  const int w = static_cast<int>(label.size() + value.size()) + 2;
  MoveCursor(60 - w, row);
  SetForeground(kWhite);
  ConsoleWrite(value);
  SetForeground(kYellow);
  ConsoleWrite(" :");
  ConsoleWrite(label);
}

void BlinkLine(int row, bool on) {
  for (int c = 11; c <= 69; ++c) {
    // The attribute is read at the cursor, so the move must come first; the cell's other attribute
    // bits are kept.
    MoveCursor(c, row);
    const std::uint8_t attribute = AttributeAtCursor();
    SetCellAttribute(
        1, row, c,
        static_cast<std::uint8_t>(on ? (attribute | kBlinkBit) : (attribute & ~kBlinkBit)));
  }
}

void ShowCentred(int foreground, int background, int row, std::string_view text) {
  SetForeground(foreground);
  SetBackground(background);
  // Halving rounds down: a text of 10 or 11 characters starts at column 34.
  WriteAt(39 - static_cast<int>(text.size()) / 2, row, text);
}

void DrawTitleBlock(int ink) {
  static constexpr std::string_view kTitle = "   \"Zimrona\"   ";
  // The ink must be set before the frame, which takes its foreground from here.
  SetForeground(ink);
  SetBackground(kYellow);
  DrawDoubleFrame(29, 1, 50, 3, kYellow);
  WriteAt(40 - static_cast<int>(kTitle.size()) / 2, 2, kTitle);
}
