#include "play/play_screen.h"

#include <cstdio>
#include <string>

#include "platform/colours.h"
#include "platform/crt.h"
#include "play/play_loop.h"
#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "stories/story_index.h"
#include "ui/boxes.h"
#include "ui/visual_order.h"

std::int16_t RightEdge = kStartRightEdge;
const std::uint8_t GuessColours[7] = {kBlack,     kWhite,    kYellow, kLightGreen,
                                      kLightBlue, kLightRed, kRed};

namespace {

// Writes text so that its first character lands on `column` of `row`, leaving out whatever falls
// off either side of the screen, so a wide line never wraps onto the next row.
void WriteClipped(int column, int row, std::string_view text) {
  const int last_column = ScreenColumns();
  std::size_t skip = 0;
  if (column < 1) {
    skip = static_cast<std::size_t>(1 - column);
    column = 1;
  }
  if (skip >= text.size() || column > last_column) return;
  text.remove_prefix(skip);
  const auto room = static_cast<std::size_t>(last_column - column + 1);
  if (text.size() > room) text = text.substr(0, room);
  MoveCursor(column, row);
  ConsoleWrite(text);
}

}  // namespace

namespace {

// The board is a block of BoardWidth() columns centred on the 40 of the play screen.
int RightEdgeOfBoard() {
  return BoardWidth() / 2 + 21;
}

}  // namespace

int BoardScreenColumn(int column) {
  return RightEdge - BoardWidth() + column - 1;
}

int BoardScreenRow(int line) {
  return 2 * line + 1;
}

void MoveCursorToBoardCell(int line, int column) {
  int screen_column = BoardScreenColumn(column);
  if (screen_column < 1) screen_column = 1;
  if (screen_column > ScreenColumns()) screen_column = ScreenColumns();
  MoveCursor(screen_column, BoardScreenRow(line));
}

void WriteBoardLetter(int line, int column, std::uint8_t ch, int foreground) {
  const int screen_column = BoardScreenColumn(column);
  if (screen_column < 1 || screen_column > ScreenColumns()) return;
  SetForeground(foreground);
  MoveCursor(screen_column, BoardScreenRow(line));
  ConsoleWriteChar(ch);
}

void ShowLettersOffTheScreen() {
  const int width = BoardWidth();
  const int first_column = RightEdgeOfBoard() - width;  // the screen column of board column 1
  for (int line = 1; line <= PassageLineCount; ++line) {
    for (int column = 1; column <= width; ++column) {
      const int screen_column = first_column + column - 1;
      if (screen_column >= 1 && screen_column <= kPlayColumns) continue;
      if (MaskedLines[line].Byte1(column) == HiddenMark) {
        MaskedLines[line].SetByte1(column, PassageLines[line].Byte1(column));
      }
    }
  }
}

void DrawPlayScreen() {
  ClearScreen();
  RightEdge = static_cast<std::int16_t>(RightEdgeOfBoard());

  SetForeground(kYellow);
  const TitleText& title =
      PassageTitles[SelectedPassage >= 0 && SelectedPassage <= kMaxPassages ? SelectedPassage : 0];
  WriteAt(21 - static_cast<int>(title.size()) / 2, 1, title);

  for (int line = 1; line <= PassageLineCount; ++line) {
    std::string shown = MaskedLines[line].str();
    if (SelectedCompletion == AllLettersBlank) {
      // The block cursor is then the only mark of a place to fill.
      for (char& c : shown) {
        if (static_cast<std::uint8_t>(c) == HiddenMark) c = ' ';
      }
    }
    SetForeground(kLightGrey);
    WriteClipped(RightEdge - static_cast<int>(shown.size()), BoardScreenRow(line), shown);
  }
}

void DrawWrongBox() {
  SetForeground(kWhite);
  DrawBox(2, 23, 16, 25, kBlack);
  SetForeground(kWhite);
  const int count = WrongCount < 0 ? 0 : (WrongCount > 6 ? 6 : WrongCount);
  MoveCursor(9 - (2 * count - 1) / 2, 24);
  for (int i = 1; i <= count; ++i) {
    SetForeground(GuessColours[i]);
    ConsoleWriteChar(WrongLetters[i]);
    ConsoleWrite(" ");
  }
}

std::string_view ScoreLine() {
  static std::string line;
  // The percentage in tenths, rounded half up on its exact decimal digits. Whole numbers keep
  // 6.25 from becoming 6.2 through its binary form, and 12.35 from becoming 12.3.
  long tenths = 1000;
  if (MaxScore > 0) {
    const long numerator = static_cast<long>(Score) * 1000;
    tenths = numerator / MaxScore;
    const long remainder = numerator % MaxScore;
    if (2 * remainder >= MaxScore) ++tenths;
  }
  char number[16];
  std::snprintf(number, sizeof number, "%4ld.%ld", tenths / 10, tenths % 10);
  static const std::string label = Heb(" ניקוד:  ");
  line = std::string(number) + label;
  return line;
}

void ShowScore() {
  SetForeground(kWhite);
  const std::string_view line = ScoreLine();
  WriteAt(31 - static_cast<int>(line.size()) / 2, 24, line);
}
