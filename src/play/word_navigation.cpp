/*
 * Moves a cursor among the cells of MaskedLines that hold HiddenMark, by arrow key or on to the
 * next one left. The arrow moves work on the shared CursorLine and CursorCol in place:
 * MoveCursorByKey steps the cursor first, the Seek and Find functions search from where it then
 * stands, and the step is undone when they return 0. The NextHidden functions work on their
 * reference arguments instead, which StartCursor and AdvanceCursor copy into the cursor.
 */
#include "play/word_navigation.h"

#include <cstdlib>

#include "puzzle/board.h"
#include "stories/passage.h"
#include "ui/keys.h"

std::int16_t CursorLine = 0;
std::int16_t CursorCol = 0;

namespace {

// A line off the board has length 0, so IsHiddenAt turns down every column of it before
// MaskedLines is indexed.
std::int16_t LineLength(int line) {
  if (line < 1 || line > PassageLineCount) return 0;
  return static_cast<std::int16_t>(MaskedLines[line].size());
}

// The seeks read the shared cursor, so the walk moves CursorLine itself and puts it back at the
// end. CursorCol changes only when a letter is found.
std::int16_t FindHiddenVertical(int step) {
  if (IsHiddenAt(CursorLine, CursorCol)) return CursorLine;
  const std::int16_t start_line = CursorLine;
  std::int16_t result = 0;
  while (result == 0 && CursorLine >= 1 && CursorLine <= PassageLineCount) {
    const std::int16_t a = SeekHiddenLeft();
    const std::int16_t b = SeekHiddenRight();
    if (a == 0 && b == 0) {
      CursorLine = static_cast<std::int16_t>(CursorLine + step);
      continue;
    }
    // With CursorCol 10, a = 8 and b = 13 give distances 2 and 3, so a wins; with b = 12 both are
    // 2 and b stays.
    std::int16_t chosen = b;
    if (b == 0) {
      chosen = a;
    } else if (a != 0 && std::abs(CursorCol - a) < std::abs(CursorCol - b)) {
      chosen = a;  // a tie goes to b, the earlier letter in reading order
    }
    CursorCol = chosen;
    result = CursorLine;
  }
  CursorLine = start_line;
  return result;
}

}  // namespace

bool IsHiddenAt(int line, int column) {
  if (column < 1 || column > LineLength(line)) return false;
  return MaskedLines[line].Byte1(column) == HiddenMark;
}

std::int16_t SeekHiddenLeft() {
  for (int c = CursorCol; c >= 1; --c) {
    if (IsHiddenAt(CursorLine, c)) return static_cast<std::int16_t>(c);
  }
  return 0;
}

std::int16_t SeekHiddenRight() {
  const int length = LineLength(CursorLine);
  for (int c = CursorCol < 1 ? 1 : CursorCol; c <= length; ++c) {
    if (IsHiddenAt(CursorLine, c)) return static_cast<std::int16_t>(c);
  }
  return 0;
}

std::int16_t FindHiddenUp() {
  return FindHiddenVertical(-1);
}

std::int16_t FindHiddenDown() {
  return FindHiddenVertical(+1);
}

void NextHiddenForward(std::int16_t& line, std::int16_t& column) {
  int c = column;
  for (int i = line < 1 ? 1 : line; i <= PassageLineCount; ++i) {
    for (int j = c; j >= 1; --j) {
      if (IsHiddenAt(i, j)) {
        line = static_cast<std::int16_t>(i);
        column = static_cast<std::int16_t>(j);
        return;
      }
    }
    // Only the first line is read from the given column; later ones start at the right edge.
    c = BoardWidth();
  }
  line = 0;
  column = 0;
}

void NextHiddenBackward(std::int16_t& line, std::int16_t& column) {
  const int width = BoardWidth();
  int c = column < 1 ? 1 : column;
  for (int i = line > PassageLineCount ? PassageLineCount : line; i >= 1; --i) {
    for (int j = c; j <= width; ++j) {
      if (IsHiddenAt(i, j)) {
        line = static_cast<std::int16_t>(i);
        column = static_cast<std::int16_t>(j);
        return;
      }
    }
    c = 1;
  }
  line = 0;
  column = 0;
}

void StartCursor() {
  std::int16_t line = 1;
  std::int16_t column = BoardWidth();
  NextHiddenForward(line, column);
  CursorLine = line;
  CursorCol = column;
}

void MoveCursorByKey(std::uint8_t key) {
  const std::int16_t width = BoardWidth();
  if (key == KeyUp) {
    if (CursorLine > 1) {
      // Stepping first keeps the current line's own letters out of the search. FindHiddenUp
      // restores the stepped line, so adding 1 undoes the step.
      --CursorLine;
      const std::int16_t r = FindHiddenUp();
      CursorLine = r != 0 ? r : static_cast<std::int16_t>(CursorLine + 1);
    }
  } else if (key == KeyDown) {
    if (CursorLine < PassageLineCount) {
      ++CursorLine;
      const std::int16_t r = FindHiddenDown();
      CursorLine = r != 0 ? r : static_cast<std::int16_t>(CursorLine - 1);
    }
  } else if (key == KeyLeft) {
    std::int16_t found = 0;
    if (CursorCol > 1) {
      --CursorCol;
      found = SeekHiddenLeft();
      CursorCol = found != 0 ? found : static_cast<std::int16_t>(CursorCol + 1);
    }
    if (found == 0 && CursorLine < PassageLineCount) {
      // On to the rightmost hidden letter of the next line that has one.
      ++CursorLine;
      // A failed FindHiddenDown leaves CursorCol at width, so the old column is kept for the way
      // back.
      const std::int16_t saved_col = CursorCol;
      CursorCol = width;
      const std::int16_t r = FindHiddenDown();
      if (r != 0) {
        CursorLine = r;
      } else {
        --CursorLine;
        CursorCol = saved_col;
      }
    }
  } else if (key == KeyRight) {
    std::int16_t found = 0;
    if (CursorCol < width) {
      ++CursorCol;
      found = SeekHiddenRight();
      CursorCol = found != 0 ? found : static_cast<std::int16_t>(CursorCol - 1);
    }
    if (found == 0 && CursorLine > 1) {
      // Back to the leftmost hidden letter of the nearest line above that has one.
      --CursorLine;
      const std::int16_t saved_col = CursorCol;
      CursorCol = 1;
      const std::int16_t r = FindHiddenUp();
      if (r != 0) {
        CursorLine = r;
      } else {
        ++CursorLine;
        CursorCol = saved_col;
      }
    }
  }
}

void AdvanceCursor() {
  std::int16_t line = CursorLine;
  std::int16_t column = CursorCol;
  NextHiddenForward(line, column);
  if (line == 0) {
    // The failed forward search set both to 0, so the backward one needs the cursor's place again.
    // If that fails too, the cursor ends at 0, 0.
    line = CursorLine;
    column = CursorCol;
    NextHiddenBackward(line, column);
  }
  CursorLine = line;
  CursorCol = column;
}
