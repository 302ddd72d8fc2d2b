// The yardstick for the terminal benchmark: the least an ncursesw program can do. It takes the
// terminal as the game does (raw keys, keypad, the same Esc delay), fills an 80x25 screen with
// coloured text once, then changes one cell per key until q.
#include <curses.h>

#include <clocale>

int main() {
  std::setlocale(LC_ALL, "");
  set_escdelay(25);
  if (initscr() == nullptr) return 1;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  if (has_colors()) {
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_BLACK, COLOR_YELLOW);
  }
  // A full first screen, as the game's settings screen is, so that start-up compares like for like.
  attrset(COLOR_PAIR(1));
  for (int row = 0; row < 24; ++row) {
    for (int column = 0; column < 80; ++column) {
      mvaddch(row, column, static_cast<chtype>('a' + (row + column) % 26));
    }
  }
  attrset(COLOR_PAIR(2));
  mvaddstr(24, 0, " ready ");
  refresh();

  // Each key shows the next letter in one cell, so every key has exactly one cell to send.
  char next = 'A';
  for (;;) {
    const int key = getch();
    if (key == 'q' || key == ERR) break;
    mvaddch(12, 40, static_cast<chtype>(next));
    next = next == 'Z' ? 'A' : static_cast<char>(next + 1);
    refresh();
  }
  endwin();
  return 0;
}
