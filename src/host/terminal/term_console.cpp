#include "host/terminal/private/term_console.h"

#include <curses.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "host/terminal/private/term_signals.h"
#include "platform/exit_chain.h"

namespace {

// No real terminal is larger; beyond this the screen is laid out as if it were this size, so
// that a terminal claiming 10000x10000 cannot make ncurses take gigabytes for its windows.
constexpr int kMaxColumns = 2000;
constexpr int kMaxRows = 1000;
// How long a terminal may take to answer whether it reorders right-to-left text.
constexpr int kAnswerWaitMs = 300;
// How long a terminal asked to grow may take before the game goes by the size it has.
constexpr int kGrowWaitMs = 500;

void WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;  // the terminal is gone; nothing more to tell it
    done += static_cast<std::size_t>(n);
  }
}

TerminalConsole console;

}  // namespace

TerminalConsole& Terminal() {
  return console;
}

bool TerminalConsole::Take() {
  have_modes_ = tcgetattr(STDIN_FILENO, &original_modes_) == 0;
  modes_ = DetectTermModes();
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
  if (!CanPlaceCursor()) {
    endwin();
    delscreen(screen);
    if (have_modes_) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_modes_);
    no_cursor_address_ = true;
    return false;
  }
  modes_.alternate_screen = HasAlternateScreen();
  modes_.rows = std::min(LINES, kMaxRows);
  taken_ = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  typeahead(-1);  // an update is never put off for keys already typed: they wait their turn
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  // Asked while the modes are raw, so that the answer is not echoed, and before anything is
  // switched, so that the end gives back what the terminal had. The answer is read while the
  // first screen is drawn (TakeAnswer).
  reordering_answer_.Ask(TermNowMs(), kAnswerWaitMs);
  GrowToScreen();
  DefineTermKeys();
  caps_ = ReadTermCaps();
  pair_ready_.assign(static_cast<std::size_t>(std::max(caps_.colour_pairs, 1)), false);
  if (modes_.cursor_shapes) {
    blinking_block_ = BlinkingBlockBytes();
    cursor_restore_ = CursorRestoreBytes();
  }
  if (have_modes_) SetCrashRestore(CrashRestoreBytes(modes_), original_modes_);
  SetCrashCursorRestore(cursor_restore_);
  Enter();
  return true;
}

// Many terminals open at 80x24, one row short. Those that grow their window on request are asked,
// in the alternate screen: asked before it, VTE puts the shell's cursor a row off afterwards. The
// game then goes by the size the terminal really has.
void TerminalConsole::GrowToScreen() {
  if (!modes_.grows_on_request) return;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row >= kAreaRows && size.ws_col >= kAreaColumns) return;
  const int rows = std::max<int>(size.ws_row, kAreaRows);
  const int columns = std::max<int>(size.ws_col, kAreaColumns);
  const std::string request =
      "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
  putp(request.c_str());
  fflush(stdout);
  const long long deadline = TermNowMs() + kGrowWaitMs;
  while (TermNowMs() < deadline) {
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return;
    if (size.ws_row >= kAreaRows && size.ws_col >= kAreaColumns) break;
  }
  if (size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(std::min<int>(size.ws_row, kMaxRows), std::min<int>(size.ws_col, kMaxColumns));
  }
}

bool TerminalConsole::ShowsBlank() const {
  if (!have_view_) return true;
  const auto bytes = static_cast<std::size_t>(view_.columns * kAreaRows * 2);
  for (std::size_t at = 0; at < bytes; at += 2) {
    const std::uint8_t glyph = view_.cells[at], attribute = view_.cells[at + 1];
    if ((glyph != ' ' && glyph != 0) || (attribute & 0x70) != 0) return false;
  }
  return true;
}

// Everything that must be said again whenever the terminal is ours again (at start, after a stop).
void TerminalConsole::Enter() {
  // The alternate screen is entered by now (ncurses sends it when the screen starts or resumes):
  // the terminal must lay out nothing itself, so every switch goes before the first clear.
  modes_.rows = std::min(LINES, kMaxRows);
  putp(BidiOffBytes(modes_).c_str());
  fflush(stdout);
  SetTerminalTaken(have_modes_);
  cursor_state_ = -1;
  Draw(true);
}

bool TerminalConsole::TakeAnswer(bool wait) {
  if (!reordering_answer_.Pending()) return false;
  const bool read = reordering_answer_.Collect(TermNowMs(), wait);
  if (reordering_answer_.Pending()) return read;
  modes_.reordering_was_off = reordering_answer_.ReorderingOff();
  if (have_modes_) {
    SetCrashRestore(CrashRestoreBytes(modes_), original_modes_);
    SetTerminalTaken(taken_);
  }
  // Keys typed before the answer came go to the screen library's queue, in their order.
  const std::string rest = reordering_answer_.TakeRest();
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) ungetch(static_cast<unsigned char>(*it));
  return read;
}

void TerminalConsole::GiveBack() {
  if (!taken_) return;
  // A game that ends before the terminal has answered waits for the answer (a fraction of a
  // second at most), so that the end gives back what the terminal had.
  if (!hung_up_) TakeAnswer(true);
  taken_ = false;
  SetTerminalTaken(false);
  if (!hung_up_) {
    PutBackCursorShape();
    // Before the alternate screen is left: mlterm keeps the reordering of what it showed last,
    // and would damage the shell's screen with the game's.
    putp(BidiOnBytes(modes_).c_str());
    fflush(stdout);
    curs_set(1);
  }
  endwin();
  // Without an alternate screen the blank of an ordinary end stays: in the terminal's own colours,
  // or a light terminal keeps a black block above the prompt.
  if (!hung_up_ && !HasAlternateScreen() && ShowsBlank()) WriteAll(DefaultColoursClearBytes());
  if (have_modes_ && !hung_up_) tcsetattr(STDIN_FILENO, TCSADRAIN, &original_modes_);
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

void TerminalConsole::Beep() {
  if (taken_) beep();
}
