// The terminal console's drawing: only the cells whose bytes changed since the last drawing, the
// cursor, and the notice of a terminal too small for the screen.
#include <curses.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/terminal/private/term_console.h"
#include "host/terminal/private/term_signals.h"
#include "platform/blink.h"

short TerminalConsole::Pair(const TermCell& cell) {
  const int pair = PairNumber(cell, caps_);
  if (pair <= 0) return 0;
  auto ready = pair_ready_.begin() + pair;
  if (!*ready) {
    init_pair(static_cast<short>(pair), cell.foreground, cell.background);
    *ready = true;
  }
  return static_cast<short>(pair);
}

void TerminalConsole::DrawCell(int y, int x, const TermCell& cell) {
  wchar_t text[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
  attr_t attributes = A_NORMAL;
  if (cell.bold) attributes |= A_BOLD;
  if (cell.blink) attributes |= A_BLINK;
  // Without colours, a coloured background shows reversed so that bars and boxes still stand out.
  if (caps_.colours < 8 && cell.background != 0) attributes |= A_REVERSE;
  cchar_t cc;
  setcchar(&cc, text, attributes, Pair(cell), nullptr);
  mvadd_wch(y, x, &cc);
}

void TerminalConsole::DrawTooSmall(int columns, int rows) {
  bkgdset(' ' | COLOR_PAIR(Pair(TermCell{})));
  erase();
  const std::string lines[] = {
      "Zimrona needs a terminal of at least 80x25.",
      "This one is " + std::to_string(columns) + "x" + std::to_string(rows) + ".",
      "Please make it larger.",
  };
  const int first = std::max(0, rows / 2 - 1);
  for (int i = 0; i < 3 && first + i < rows; ++i) {
    const int length = static_cast<int>(lines[i].size());
    const int x = std::max(0, (columns - length) / 2);
    mvaddnstr(first + i, x, lines[i].c_str(), std::max(0, columns - x));
  }
  if (cursor_state_ != 0) curs_set(0);
  cursor_state_ = 0;
  refresh();
}

void TerminalConsole::PutBackCursorShape() {
  if (!cursor_shape_changed_) return;
  putp(cursor_restore_.c_str());
  fflush(stdout);
  cursor_shape_changed_ = false;
  SetCursorShapeChanged(false);
}

void TerminalConsole::PlaceCursor(const Placement& placement) {
  const bool visible = view_.cursor_visible;
  const int y = placement.top + view_.cursor_row - 1;
  const int x = placement.left + AreaColumn(view_.cursor_column, view_.columns);
  if (visible) {
    move(y, x);
    // The text mode's normal shape is the terminal's own; only the game's block is asked for.
    const int wanted = have_view_ && view_.cursor_block ? 2 : 1;
    if (cursor_state_ != wanted) {
      if (cursor_state_ < 1) curs_set(1);
      if (wanted == 1) PutBackCursorShape();
      // curs_set may set the terminal's own shape again; the block goes after it.
      // putp goes through stdio, not ncurses's own buffer: flush it, or the shape comes late.
      if (wanted == 2 && !blinking_block_.empty()) {
        putp(blinking_block_.c_str());
        fflush(stdout);
        cursor_shape_changed_ = true;
        SetCursorShapeChanged(true);
      }
      cursor_state_ = wanted;
    }
  } else if (cursor_state_ != 0) {
    curs_set(0);
    cursor_state_ = 0;
  }
  cursor_y_ = y;
  cursor_x_ = x;
}

void TerminalConsole::Draw(bool full) {
  if (!taken_ || hung_up_) return;
  int rows = 0, columns = 0;
  getmaxyx(stdscr, rows, columns);
  const Placement placement = PlaceArea(columns, rows);
  if (!placement.fits) {
    if (!too_small_ || full || columns != shown_columns_ || rows != shown_rows_) {
      DrawTooSmall(columns, rows);
    }
    too_small_ = true;
    shown_valid_ = false;
    shown_columns_ = columns;
    shown_rows_ = rows;
    return;
  }
  if (full || too_small_ || columns != shown_columns_ || rows != shown_rows_) {
    bkgdset(' ' | COLOR_PAIR(Pair(TermCell{})));
    erase();
    if (full) clearok(curscr, TRUE);
    shown_valid_ = false;
    too_small_ = false;
  }
  shown_columns_ = columns;
  shown_rows_ = rows;
  shown_placement_ = placement;
  bool changed = !shown_valid_;
  const bool blink_off = BlinkOff();
  const std::uint8_t* cells = view_.cells;
  if (shown_valid_ && view_.columns == shown_view_columns_ && blink_off == last_blink_off_) {
    // Only the cells whose bytes changed since the last drawing can look different now.
    const int width = view_.columns;
    const auto row_bytes = static_cast<std::size_t>(width * 2);
    for (int row = 0; row < kAreaRows; ++row) {
      const std::size_t first = static_cast<std::size_t>(row) * row_bytes;
      if (std::memcmp(cells + first, shown_cells_.data() + first, row_bytes) == 0) continue;
      for (int column = 1; column <= width; ++column) {
        const std::size_t at = first + static_cast<std::size_t>(column - 1) * 2;
        if (cells[at] == shown_cells_[at] && cells[at + 1] == shown_cells_[at + 1]) continue;
        const TermCell cell = RenderCell(cells[at], cells[at + 1], caps_, blink_off);
        const int area_column = AreaColumn(column, width);
        TermCell& shown = shown_[static_cast<std::size_t>(row * kAreaColumns + area_column)];
        if (cell == shown) continue;
        shown = cell;
        DrawCell(placement.top + row, placement.left + area_column, cell);
        changed = true;
      }
    }
  } else {
    const TermFrame frame = RenderFrame(view_, caps_, blink_off);
    for (int row = 0; row < kAreaRows; ++row) {
      for (int column = 0; column < kAreaColumns; ++column) {
        const auto i = static_cast<std::size_t>(row * kAreaColumns + column);
        if (shown_valid_ && frame[i] == shown_[i]) continue;
        DrawCell(placement.top + row, placement.left + column, frame[i]);
        changed = true;
      }
    }
    shown_ = frame;
  }
  last_blink_off_ = blink_off;
  // The one copy of the screen the terminal keeps: what it shows now.
  std::memcpy(shown_cells_.data(), cells, static_cast<std::size_t>(view_.columns * kAreaRows * 2));
  shown_view_columns_ = view_.columns;
  shown_valid_ = true;
  const int old_state = cursor_state_, old_y = cursor_y_, old_x = cursor_x_;
  PlaceCursor(placement);
  if (changed || old_state != cursor_state_ || old_y != cursor_y_ || old_x != cursor_x_) {
    refresh();
  }
}

void TerminalConsole::Present(const ScreenView& view) {
  // The program's cells stay as they are while it waits, so a resize, a blink or a return from a
  // stop draws them where they are.
  view_ = view;
  view_.columns = ViewColumns(view);
  view_.rows = kAreaRows;
  have_view_ = true;
  blinking_ = AnyBlinking(view_);
  CheckSignals();
  Draw(false);
}
