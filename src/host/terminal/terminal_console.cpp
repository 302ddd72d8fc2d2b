// The terminal console: ncursesw shows the cells, reads the keys and waits without using the CPU.
#include "host/terminal/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/terminal/term_keys.h"
#include "host/terminal/term_output.h"
#include "host/terminal/term_signals.h"
#include "platform/console_backend.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"

namespace {

// How long after an Esc the next byte may come and still belong to the same key sequence.
constexpr int kEscDelayMs = 25;
// Each half of a blink period when we blink the cells ourselves.
constexpr long long kBlinkHalfMs = 250;
// Polls that find input ready but no byte to read before we call the terminal gone (read gives
// end of file). A live terminal never does this twice in a row.
constexpr int kEmptyReadsForHangup = 3;

// No real terminal is larger; beyond this the screen is laid out as if it were this size, so
// that a terminal claiming 10000x10000 cannot make ncurses take gigabytes for its windows.
constexpr int kMaxColumns = 2000;
constexpr int kMaxRows = 1000;

constexpr const char* kBidiOff = "\x1b[8l";
constexpr const char* kBidiOn = "\x1b[8h";
constexpr const char* kKonsoleBidiOff = "\x1b]50;BidiRenderingEnabled=false\x07";
constexpr const char* kKonsoleBidiOn = "\x1b]50;BidiRenderingEnabled=true\x07";
constexpr const char* kMltermBidiOff = "\x1b]5379;use_ctl=false\x07";
constexpr const char* kMltermBidiOn = "\x1b]5379;use_ctl=true\x07";
constexpr const char* kBlockCursor = "\x1b[2 q";
constexpr const char* kDefaultCursor = "\x1b[0 q";

long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

void WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;  // the terminal is gone; nothing more to tell it
    done += static_cast<std::size_t>(n);
  }
}

class TerminalConsole : public ConsoleBackend {
 public:
  bool Take();
  void GiveBack();
  int EndCode() const { return end_code_; }
  // Take refused the terminal because it cannot place the cursor, not because TERM is unknown.
  bool NoCursorAddress() const { return no_cursor_address_; }
  // True while the program runs: only then may a signal or a closed terminal halt it.
  void SetRunning(bool running) { running_ = running; }

  void Present(const ScreenView& view) override;
  void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) override;
  void Sleep(int milliseconds) override;
  void Beep() override {
    if (taken_) beep();
  }

 private:
  void Enter();
  void Draw(bool full);
  void DrawTooSmall(int columns, int rows);
  void DrawCell(int y, int x, const TermCell& cell);
  void PlaceCursor(const Placement& placement);
  short Pair(const TermCell& cell);
  void CheckSignals();
  void Suspend();
  void Resize();
  void HungUp();
  bool DrainInput(std::deque<PcKey>& keys);
  // Waits for the signal pipe (and input when with_input) up to ms; false when the terminal hung
  // up.
  void WaitFor(int ms, bool with_input, bool& input_ready);
  bool SoftBlinkActive() const { return !caps_.blink_reliable && blinking_; }
  bool BlinkOff() const { return SoftBlinkActive() && (NowMs() / kBlinkHalfMs) % 2 == 1; }
  int UntilBlinkChange() const;

  bool taken_ = false;
  bool hung_up_ = false;
  bool no_cursor_address_ = false;
  bool running_ = false;
  int end_code_ = 0;
  termios original_modes_{};
  bool have_modes_ = false;
  bool konsole_ = false;
  bool mlterm_ = false;
  bool cursor_shapes_ = true;
  TermCaps caps_;
  std::vector<bool> pair_ready_;
  TermKeyDecoder decoder_;
  int empty_reads_ = 0;

  // The last cells presented, so that a resize, a blink or a return from a stop can redraw.
  std::array<std::uint8_t, kScreenMemoryBytes> cells_{};
  ScreenView view_{cells_.data(), 80, 25, 1, 1, true};
  bool have_view_ = false;
  bool blinking_ = false;
  bool last_blink_off_ = false;

  // What the terminal shows now.
  TermFrame shown_{};
  // The screen's bytes and width as last drawn, so that a drawing renders only what changed.
  std::array<std::uint8_t, kScreenMemoryBytes> shown_cells_{};
  int shown_view_columns_ = 0;
  bool shown_valid_ = false;
  Placement shown_placement_;
  bool too_small_ = false;
  int shown_columns_ = 0, shown_rows_ = 0;
  int cursor_state_ = -1;  // -1 unknown, 0 hidden, 1 block
  int cursor_y_ = -1, cursor_x_ = -1;
};

TerminalConsole console;

void GiveBackStep() {
  // The last screen the program made (blank after an ordinary end) is shown before the terminal
  // goes back: a terminal without an alternate screen keeps it. No signal may halt us from here.
  console.SetRunning(false);
  PresentScreen();
  console.GiveBack();
}

bool TerminalConsole::Take() {
  have_modes_ = tcgetattr(STDIN_FILENO, &original_modes_) == 0;
  konsole_ = EnvSet("KONSOLE_VERSION");
  mlterm_ = EnvSet("MLTERM");
  const char* term = std::getenv("TERM");
  cursor_shapes_ = term == nullptr || std::strncmp(term, "linux", 5) != 0;
  set_escdelay(kEscDelayMs);
  // A terminal larger than any real one starts at the largest size we lay out.
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
      (size.ws_col > kMaxColumns || size.ws_row > kMaxRows)) {
    setenv("COLUMNS", std::to_string(std::min<int>(size.ws_col, kMaxColumns)).c_str(), 1);
    setenv("LINES", std::to_string(std::min<int>(size.ws_row, kMaxRows)).c_str(), 1);
  }
  // newterm, unlike initscr, gives an unknown terminal type back to us instead of ending the game.
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) return false;
  // A terminal that cannot place the cursor (dumb, a printer) would show the screens as one
  // garbled line: it is refused as an unknown one is.
  const char* cursor_address = tigetstr("cup");
  if (cursor_address == nullptr || cursor_address == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    if (have_modes_) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_modes_);
    no_cursor_address_ = true;
    return false;
  }
  taken_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);  // an update is never put off for keys already typed: they wait their turn
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  // The plain forms that terminals send whatever their terminfo entry says.
  struct Plain {
    const char* sequence;
    int key;
  };
  static const Plain kPlain[] = {
      {"\x1b[A", KEY_UP},      {"\x1b[B", KEY_DOWN},   {"\x1b[C", KEY_RIGHT},
      {"\x1b[D", KEY_LEFT},    {"\x1bOA", KEY_UP},     {"\x1bOB", KEY_DOWN},
      {"\x1bOC", KEY_RIGHT},   {"\x1bOD", KEY_LEFT},   {"\x1b[H", KEY_HOME},
      {"\x1b[F", KEY_END},     {"\x1bOH", KEY_HOME},   {"\x1bOF", KEY_END},
      {"\x1b[1~", KEY_HOME},   {"\x1b[2~", KEY_IC},    {"\x1b[3~", KEY_DC},
      {"\x1b[4~", KEY_END},    {"\x1b[5~", KEY_PPAGE}, {"\x1b[6~", KEY_NPAGE},
      {"\x1b[7~", KEY_HOME},   {"\x1b[8~", KEY_END},   {"\x1bOP", KEY_F(1)},
      {"\x1bOQ", KEY_F(2)},    {"\x1bOR", KEY_F(3)},   {"\x1bOS", KEY_F(4)},
      {"\x1b[11~", KEY_F(1)},  {"\x1b[12~", KEY_F(2)}, {"\x1b[13~", KEY_F(3)},
      {"\x1b[14~", KEY_F(4)},  {"\x1b[15~", KEY_F(5)}, {"\x1b[17~", KEY_F(6)},
      {"\x1b[18~", KEY_F(7)},  {"\x1b[19~", KEY_F(8)}, {"\x1b[20~", KEY_F(9)},
      {"\x1b[21~", KEY_F(10)}, {"\x1b[[A", KEY_F(1)},  {"\x1b[[B", KEY_F(2)},
      {"\x1b[[C", KEY_F(3)},   {"\x1b[[D", KEY_F(4)},  {"\x1b[[E", KEY_F(5)},
  };
  for (const Plain& plain : kPlain) define_key(plain.sequence, plain.key);
  // With Shift, Alt or Ctrl (ESC [ 1 ; m A, ESC [ n ; m ~) a key acts as the plain key. terminfo
  // binds some of these to keys of its own (Shift-F1 as F13), which have no scan code of ours.
  struct Held {
    const char* number;  // before the ';'
    char final_byte;
    int key;
  };
  static const Held kHeld[] = {
      {"1", 'A', KEY_UP},     {"1", 'B', KEY_DOWN},   {"1", 'C', KEY_RIGHT}, {"1", 'D', KEY_LEFT},
      {"1", 'H', KEY_HOME},   {"1", 'F', KEY_END},    {"1", 'P', KEY_F(1)},  {"1", 'Q', KEY_F(2)},
      {"1", 'R', KEY_F(3)},   {"1", 'S', KEY_F(4)},   {"1", '~', KEY_HOME},  {"2", '~', KEY_IC},
      {"3", '~', KEY_DC},     {"4", '~', KEY_END},    {"5", '~', KEY_PPAGE}, {"6", '~', KEY_NPAGE},
      {"7", '~', KEY_HOME},   {"8", '~', KEY_END},    {"11", '~', KEY_F(1)}, {"12", '~', KEY_F(2)},
      {"13", '~', KEY_F(3)},  {"14", '~', KEY_F(4)},  {"15", '~', KEY_F(5)}, {"17", '~', KEY_F(6)},
      {"18", '~', KEY_F(7)},  {"19", '~', KEY_F(8)},  {"20", '~', KEY_F(9)}, {"21", '~', KEY_F(10)},
      {"23", '~', KEY_F(11)}, {"24", '~', KEY_F(12)},
  };
  for (const Held& held : kHeld) {
    for (char modifier = '2'; modifier <= '8'; ++modifier) {
      const std::string sequence =
          std::string("\x1b[") + held.number + ';' + modifier + held.final_byte;
      define_key(sequence.c_str(), held.key);
    }
  }

  if (has_colors()) {
    start_color();
    caps_.colours = COLORS;
    caps_.colour_pairs = COLOR_PAIRS;
  } else {
    caps_.colours = 0;
    caps_.colour_pairs = 0;
  }
  const char* blink_cap = tigetstr("blink");
  caps_.blink_reliable = blink_cap != nullptr && blink_cap != reinterpret_cast<char*>(-1);
  pair_ready_.assign(static_cast<std::size_t>(std::max(caps_.colour_pairs, 1)), false);

  // What a crash writes on its way out: the same as an ordinary end, by hand.
  std::string crash;
  if (cursor_shapes_) crash += kDefaultCursor;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* s = tigetstr(cap);
    if (s != nullptr && s != reinterpret_cast<char*>(-1)) crash += s;
  }
  crash += kBidiOn;
  if (konsole_) crash += kKonsoleBidiOn;
  if (mlterm_) crash += kMltermBidiOn;
  if (have_modes_) SetCrashRestore(crash, original_modes_);
  Enter();
  return true;
}

// Everything that must be said again whenever the terminal is ours again (at start, after a stop).
void TerminalConsole::Enter() {
  // The alternate screen is entered by now (ncurses sends it when the screen starts or resumes):
  // the terminal must lay out nothing itself, so every switch goes before the first clear.
  putp(kBidiOff);
  if (konsole_) putp(kKonsoleBidiOff);
  if (mlterm_) putp(kMltermBidiOff);
  fflush(stdout);
  SetTerminalTaken(have_modes_);
  cursor_state_ = -1;
  Draw(true);
}

void TerminalConsole::GiveBack() {
  if (!taken_) return;
  taken_ = false;
  SetTerminalTaken(false);
  if (!hung_up_) {
    if (cursor_shapes_) {
      putp(kDefaultCursor);
      fflush(stdout);
    }
    curs_set(1);
  }
  endwin();
  if (!hung_up_) {
    std::string after = kBidiOn;
    if (konsole_) after += kKonsoleBidiOn;
    if (mlterm_) after += kMltermBidiOn;
    WriteAll(after);
  }
  if (have_modes_ && !hung_up_) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_modes_);
}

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

void TerminalConsole::PlaceCursor(const Placement& placement) {
  const bool visible = view_.cursor_visible;
  const int y = placement.top + view_.cursor_row - 1;
  const int x = placement.left + AreaColumn(view_.cursor_column, view_.columns);
  if (visible) {
    move(y, x);
    if (cursor_state_ != 1) {
      curs_set(1);
      // curs_set may set the terminal's own shape again; the block goes after it.
      // putp goes through stdio, not ncurses's own buffer: flush it, or the shape comes late.
      if (cursor_shapes_) {
        putp(kBlockCursor);
        fflush(stdout);
      }
      cursor_state_ = 1;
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
  if (shown_valid_ && view_.columns == shown_view_columns_ && blink_off == last_blink_off_) {
    // Only the cells whose bytes changed since the last drawing can look different now.
    const int width = view_.columns;
    const auto row_bytes = static_cast<std::size_t>(width * 2);
    for (int row = 0; row < kAreaRows; ++row) {
      const std::size_t first = static_cast<std::size_t>(row) * row_bytes;
      if (std::memcmp(cells_.data() + first, shown_cells_.data() + first, row_bytes) == 0) continue;
      for (int column = 1; column <= width; ++column) {
        const std::size_t at = first + static_cast<std::size_t>(column - 1) * 2;
        if (cells_[at] == shown_cells_[at] && cells_[at + 1] == shown_cells_[at + 1]) continue;
        const TermCell cell = RenderCell(cells_[at], cells_[at + 1], caps_, blink_off);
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
  shown_cells_ = cells_;
  shown_view_columns_ = view_.columns;
  shown_valid_ = true;
  const int old_state = cursor_state_, old_y = cursor_y_, old_x = cursor_x_;
  PlaceCursor(placement);
  if (changed || old_state != cursor_state_ || old_y != cursor_y_ || old_x != cursor_x_) {
    refresh();
  }
}

void TerminalConsole::Present(const ScreenView& view) {
  const int columns = view.columns == 40 ? 40 : 80;
  const auto bytes = static_cast<std::size_t>(columns * kAreaRows * 2);
  std::memcpy(cells_.data(), view.cells, bytes);
  view_ = view;
  view_.columns = columns;
  view_.rows = kAreaRows;
  view_.cells = cells_.data();
  have_view_ = true;
  blinking_ = AnyBlinking(view_);
  CheckSignals();
  Draw(false);
}

int TerminalConsole::UntilBlinkChange() const {
  if (!SoftBlinkActive()) return 1 << 30;
  const long long now = NowMs();
  return static_cast<int>(kBlinkHalfMs - now % kBlinkHalfMs) + 1;
}

void TerminalConsole::HungUp() {
  hung_up_ = true;
  if (end_code_ == 0) end_code_ = 128 + SIGHUP;
  if (running_) Halt(128 + SIGHUP);
}

void TerminalConsole::CheckSignals() {
  // Outside the program (its last screen is being shown) there is nothing left to end.
  if (!running_) return;
  if (const int signal_number = TakeEndSignal(); signal_number != 0) {
    end_code_ = 128 + signal_number;
    Halt(end_code_);
  }
  if (!taken_) return;
  if (TakeStopRequest()) Suspend();
  if (TakeContinued()) {
    // Stopped by someone else (SIGSTOP cannot be caught): the shell may have changed the modes.
    reset_prog_mode();
    Enter();
  }
  if (TakeResize()) Resize();
}

void TerminalConsole::Suspend() {
  GiveBack();
  // SIGSTOP, not SIGTSTP: it also stops a game whose process group the shell has left.
  kill(getpid(), SIGSTOP);
  // Continued: the terminal is ours again, drawn afresh.
  TakeContinued();
  taken_ = true;
  reset_prog_mode();
  refresh();
  Enter();
}

void TerminalConsole::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(std::min<int>(size.ws_row, kMaxRows), std::min<int>(size.ws_col, kMaxColumns));
  }
  Draw(true);
}

void TerminalConsole::WaitFor(int ms, bool with_input, bool& input_ready) {
  input_ready = false;
  pollfd fds[2] = {{TermSignalFd(), POLLIN, 0},
                   {STDIN_FILENO, static_cast<short>(with_input ? POLLIN : 0), 0}};
  const int count = poll(fds, 2, std::max(ms, 0));
  if (count <= 0) return;
  if ((fds[0].revents & POLLIN) != 0) DrainTermSignalFd();
  if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) HungUp();
  input_ready = (fds[1].revents & POLLIN) != 0;
}

bool TerminalConsole::DrainInput(std::deque<PcKey>& keys) {
  bool any = false;
  nodelay(stdscr, TRUE);
  for (;;) {
    const int code = getch();
    if (code == ERR) {
      if (!decoder_.Pending()) break;
      // An Esc or half a sequence: give the rest a moment to come before it counts as itself.
      timeout(kEscDelayMs);
      const int more = getch();
      nodelay(stdscr, TRUE);
      if (more == ERR) {
        decoder_.Flush(keys);
        break;
      }
      any = true;
      decoder_.Feed(more, keys);
      continue;
    }
    any = true;
    if (code == KEY_RESIZE) {
      Draw(true);
      continue;
    }
    decoder_.Feed(code, keys);
  }
  return any;
}

void TerminalConsole::WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) {
  CheckSignals();
  if (!keys.empty() || !taken_) return;
  const long long deadline = NowMs() + timeout_ms;
  for (;;) {
    if (DrainInput(keys)) empty_reads_ = 0;
    if (!keys.empty()) return;
    const long long left = deadline - NowMs();
    if (left <= 0) return;
    bool input_ready = false;
    WaitFor(static_cast<int>(std::min<long long>(left, UntilBlinkChange())), true, input_ready);
    CheckSignals();
    if (BlinkOff() != last_blink_off_) Draw(false);
    if (input_ready) {
      if (DrainInput(keys)) {
        empty_reads_ = 0;
      } else if (++empty_reads_ >= kEmptyReadsForHangup) {
        HungUp();  // input ready and nothing to read: the other end of the terminal is closed
      }
      if (!keys.empty()) return;
    }
  }
}

void TerminalConsole::Sleep(int milliseconds) {
  const long long deadline = NowMs() + milliseconds;
  for (;;) {
    CheckSignals();
    const long long left = deadline - NowMs();
    if (left <= 0) return;
    bool input_ready = false;
    WaitFor(static_cast<int>(std::min<long long>(left, UntilBlinkChange())), false, input_ready);
    if (BlinkOff() != last_blink_off_) Draw(false);
  }
}

// The codeset must be UTF-8 before the screen starts, or ncursesw draws Hebrew and frames blank.
void FixLocale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) return;
  }
}

// Text from outside (a folder's name, TERM) with its control bytes made harmless for the terminal.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

}  // namespace

int RunOnTerminal(int (*program)()) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs(
        "Zimrona needs a terminal: standard input and output must both be a terminal of at "
        "least 80x25.\n",
        stderr);
    return 1;
  }
  FixLocale();
  InstallTermSignals();
  if (!console.Take()) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "Zimrona cannot use this terminal: the terminal type \"%s\" %s "
                 "(try TERM=xterm-256color).\n",
                 Printable(term != nullptr ? term : "").c_str(),
                 console.NoCursorAddress() ? "cannot place the cursor" : "is unknown here");
    return 1;
  }
  // Libraries (the sound system's among them) may complain on stderr; on the game's own terminal
  // that would scribble over the screen, so their words go nowhere while the game runs.
  int saved_stderr = -1;
  if (isatty(STDERR_FILENO) != 0) {
    saved_stderr = ::dup(STDERR_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      ::dup2(null_fd, STDERR_FILENO);
      ::close(null_fd);
    }
  }
  InstallExitStep(GiveBackStep);
  SetConsoleBackend(&console);
  int code = 0;
  console.SetRunning(true);
  try {
    code = program();
  } catch (const ProgramHalt& halt) {
    code = halt.code;
    RunExitChain();
  }
  GiveBackStep();  // at an ordinary end too (the chain ran it already after a halt: it does
                   // nothing)
  SetConsoleBackend(nullptr);
  if (saved_stderr >= 0) {
    ::dup2(saved_stderr, STDERR_FILENO);
    ::close(saved_stderr);
  }
  if (console.EndCode() != 0) code = console.EndCode();
  for (std::string message : ExitMessages()) {
    // A message may name a folder; its control bytes must not act on the terminal given back.
    std::fputs(Printable(std::move(message)).c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  return code;
}
