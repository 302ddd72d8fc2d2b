/*
 * Runs a program on a pseudo-terminal and feeds what it writes to libvterm, so that a test can
 * type keys and look at the resulting screen. The constructor forks the program; after that its
 * output moves when a call reaches ReadSome, which keeps the raw bytes in output_, answers
 * requests and then updates the emulated screen. Pump repeats this for a given time and notes the
 * program's end, and the waits are built on it. Queries show the state as of the last read, so a
 * test has to wait or pump before it looks.
 */
#include "e2e/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/cp862.h"

namespace {

// Monotonic time, so a change of the system clock cannot stretch or cut a deadline.
long long NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Gives -1 for the terminal's default colour. That test comes first because a default colour also
// carries an RGB or palette type.
int ColourIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;  // a direct colour: not what the game sends
}

// Compares the four flag words; control characters and line speeds are left out.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag;
}

}  // namespace

// libvterm calls plain functions, so the terminal object travels through the user pointer given at
// registration.
struct PtyTerminalCallbacks {
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* terminal = static_cast<PtyTerminal*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        terminal->cursor_visible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        terminal->cursor_blink_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        terminal->cursor_shape_ = value->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        terminal->alternate_screen_ = value->boolean != 0;
        break;
      default:
        break;
    }
    return 1;
  }
  // The terminal's answers to the program's questions go back as if typed.
  static void Output(const char* bytes, size_t length, void* user) {
    auto* terminal = static_cast<PtyTerminal*>(user);
    if (terminal->master_ >= 0) {
      // The master does not block, so when the input queue is full the answer is dropped instead
      // of stalling the test.
      [[maybe_unused]] const ssize_t n = write(terminal->master_, bytes, length);
    }
  }
};

namespace {
VTermScreenCallbacks MakeScreenCallbacks() {
  VTermScreenCallbacks callbacks{};
  callbacks.settermprop = PtyTerminalCallbacks::SetTermProp;
  return callbacks;
}
// libvterm keeps the pointer and not a copy, so the table has to outlive the terminals that use
// it.
const VTermScreenCallbacks kScreenCallbacks = MakeScreenCallbacks();
}  // namespace

PtyTerminal::PtyTerminal(const PtyOptions& options)
    : grows_on_request_(options.grows_on_request), bidi_mode_answer_(options.bidi_mode_answer) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
  // If the program inherited the master, closing it in HangUp would not be the last close and no
  // hangup would follow.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Reads poll first; writes must never wait on a program that has stopped reading.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  slave_name_ = ptsname(master_);
  const std::string& slave_name = slave_name_;
  winsize size{};
  size.ws_col = static_cast<unsigned short>(options.columns);
  size.ws_row = static_cast<unsigned short>(options.rows);
  // Set before the fork, so the program finds its size from the first moment.
  ioctl(master_, TIOCSWINSZ, &size);
  // The slave is opened briefly to record the modes before the program can change them;
  // ModesRestored compares against these. O_NOCTTY keeps it from becoming the test's own
  // controlling terminal.
  const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
  if (slave >= 0) {
    tcgetattr(slave, &initial_modes_);
    close(slave);
  }

  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, PtyTerminalCallbacks::Output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // The reset reports the cursor's first properties through SetTermProp, so the callbacks have to
  // be registered before it.
  vterm_screen_reset(screen_, 1);
  // This goes to the emulator alone, not to the program. SetTermProp stores the blink and shape
  // during the write, and they are then kept as the starting values.
  const std::string start_cursor = options.cursor_blinks_at_start ? "\x1b[1 q" : "\x1b[2 q";
  vterm_input_write(vterm_, start_cursor.data(), start_cursor.size());
  initial_cursor_blink_ = cursor_blink_;
  initial_cursor_shape_ = cursor_shape_;

  pid_ = fork();
  if (pid_ == 0) {
    // A new session has no controlling terminal yet, which TIOCSCTTY needs in order to give it
    // this one.
    setsid();
    const int tty = open(slave_name.c_str(), O_RDWR);
    // As in a shell, 126 tells of a failed set-up and 127, below, of a program that could not be
    // run.
    if (tty < 0) _exit(126);
    ioctl(tty, TIOCSCTTY, 0);
    const int in = options.stdin_not_terminal ? open("/dev/null", O_RDONLY) : tty;
    dup2(in, 0);
    dup2(tty, 1);
    dup2(tty, 2);
    if (tty > 2) close(tty);
    // No core files from the crash tests; signals as a shell would leave them.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // An ignored signal would stay ignored across exec. The call just fails for SIGKILL and
    // SIGSTOP, which cannot be changed.
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    if (chdir(options.working_folder.c_str()) != 0) _exit(126);
    // These defaults come before the caller's entries, so an entry such as "TERM=screen" replaces
    // them.
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LC_ALL");
    // Nothing of the terminal the tests run in may tell the program what it runs in.
    for (const char* name : {"KONSOLE_VERSION", "MLTERM", "VTE_VERSION", "TMUX", "STY"})
      unsetenv(name);
    for (const std::string& entry : options.environment) {
      const auto equals = entry.find('=');
      // An entry without "=" is skipped. "NAME=" sets an empty value and does not unset the name.
      if (equals == std::string::npos) continue;
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
    execl(options.binary.c_str(), options.binary.c_str(), static_cast<char*>(nullptr));
    // Unlike exit, this does not run the test process's exit handlers or flush its copied buffers
    // in the child.
    _exit(127);
  }
}

PtyTerminal::~PtyTerminal() {
  // Once the program is reaped its number may belong to another process, hence the check. SIGKILL
  // also ends a stopped program, so the wait returns.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyTerminal::Send(std::string_view bytes) {
  // The program may stop reading while it writes; its output is read meanwhile, so neither side
  // waits on the other, and after 5 s the rest is given up.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::size_t done = 0;
  while (master_ >= 0 && done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= deadline) return;
    pollfd fd{master_, POLLOUT | POLLIN, 0};
    if (poll(&fd, 1, 100) > 0 && (fd.revents & POLLIN) != 0) ReadSome(0);
  }
}

bool PtyTerminal::ReadSome(int timeout_ms) {
  if (master_ < 0) return false;
  pollfd fd{master_, POLLIN, 0};
  // After the program's end poll can report a hangup alone, which counts as nothing read; output
  // still queued comes with POLLIN and is read first.
  if (poll(&fd, 1, timeout_ms) <= 0 || (fd.revents & POLLIN) == 0) return false;
  char buffer[8192];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;  // EIO: no program holds the terminal any more
  output_.append(buffer, static_cast<std::size_t>(n));
  // A request's answer goes before the screen's own (libvterm answers the mode request too).
  AnswerRequests();
  vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
  return true;
}

void PtyTerminal::AnswerRequests() {
  // Requests start with ESC [ 8: "$ p" asks for the reordering mode, "; rows ; columns t" to grow.
  // One cut off at the end of what was read is looked at again with the next bytes.
  const std::string& out = output_;
  std::size_t at = answered_;
  for (;;) {
    at = out.find("\x1b[8", at);
    if (at == std::string::npos) {
      // The last two bytes may be the start of a marker cut in half, so they are searched again:
      // after 100 bytes the next search starts at 98.
      answered_ = out.size() > 2 ? out.size() - 2 : 0;
      return;
    }
    std::size_t i = at + 3;
    if (i >= out.size()) break;
    if (out[i] == '$') {
      if (i + 1 >= out.size()) break;
      if (out[i + 1] == 'p' && bidi_mode_answer_ != 0) {
        const std::string answer = "\x1b[8;" + std::to_string(bidi_mode_answer_) + "$y";
        [[maybe_unused]] const ssize_t n = write(master_, answer.data(), answer.size());
      }
      at = i + 1;
      continue;
    }
    if (out[i] != ';') {
      at = i;
      continue;
    }
    int numbers[2] = {0, 0};
    int which = 0;
    bool complete = false;
    for (++i; i < out.size(); ++i) {
      const char c = out[i];
      // The bound keeps the number from overflowing: it can reach 99999, and one more digit ends
      // the request unanswered.
      if (c >= '0' && c <= '9' && numbers[which] < 10000) {
        numbers[which] = numbers[which] * 10 + (c - '0');
      } else if (c == ';' && which == 0) {
        which = 1;
      } else {
        complete = true;
        if (c == 't' && which == 1 && grows_on_request_ && numbers[0] > 0 && numbers[1] > 0 &&
            numbers[0] < 1000 && numbers[1] < 1000) {
          // Rows come first in the request: "ESC [ 8 ; 30 ; 100 t" gives numbers {30, 100} and so
          // Resize(100, 30).
          Resize(numbers[1], numbers[0]);
        }
        break;
      }
    }
    if (!complete) break;
    // The search resumes on the ending byte, not after it, since that byte may be the ESC of the
    // next request.
    at = i;
  }
  answered_ = at;  // a request not complete yet
}

// Does not block: WNOHANG makes waitpid return 0 when nothing has changed. Stops are reported when
// the caller adds WUNTRACED.
void PtyTerminal::Reap(int options) {
  if (pid_ <= 0 || exited_) return;
  int status = 0;
  const pid_t got = waitpid(pid_, &status, WNOHANG | options);
  if (got != pid_) return;
  if (WIFSTOPPED(status)) {
    stopped_ = true;
  } else if (WIFCONTINUED(status)) {
    stopped_ = false;
  } else if (WIFEXITED(status)) {
    exited_ = true;
    exit_code_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    exited_ = true;
    term_signal_ = WTERMSIG(status);
  }
}

// Runs for the whole time given, even when output comes early, and returns sooner if the program
// has ended.
void PtyTerminal::Pump(int ms) {
  const long long end = NowMs() + ms;
  for (;;) {
    const long long left = end - NowMs();
    if (left <= 0) return;
    // Slices of at most 20 ms let an exit be noticed soon during a long silence.
    if (!ReadSome(static_cast<int>(std::min<long long>(left, 20)))) {
      Reap(0);
      if (exited_ && master_ >= 0) {
        // What the program wrote just before its end is still queued; reading it completes the
        // final screen.
        while (ReadSome(10)) {
        }
        return;
      }
      // Without a master ReadSome returns at once, and the loop would spin.
      if (master_ < 0) usleep(5000);
    }
  }
}

// The condition is tested before the clock, so one that already holds succeeds even with no time
// left.
bool PtyTerminal::WaitUntil(const std::function<bool()>& condition, int timeout_ms) {
  const long long end = NowMs() + timeout_ms;
  while (!condition()) {
    if (NowMs() >= end) return false;
    Pump(10);
  }
  return true;
}

bool PtyTerminal::WaitForText(std::string_view utf8, int timeout_ms) {
  return WaitUntil([&] { return ScreenContains(utf8); }, timeout_ms);
}

// Returns after one full window without new output, or silently at the timeout. The clock is
// checked between windows, so WaitQuiet(20, 1000) can last about 1020 ms.
void PtyTerminal::WaitQuiet(int quiet_ms, int timeout_ms) {
  const long long end = NowMs() + timeout_ms;
  while (NowMs() < end) {
    const std::size_t before = output_.size();
    Pump(quiet_ms);
    if (output_.size() == before) return;
  }
}

// Linux names here the kernel function in which the process sleeps. No value means that it cannot
// be told, which WaitAnswered treats differently from false.
std::optional<bool> PtyTerminal::WaitingForInput() const {
  std::ifstream wchan("/proc/" + std::to_string(pid_) + "/wchan");
  std::string where;
  std::getline(wchan, where);
  // A kernel that keeps its symbols to itself names no place ("0").
  if (where.empty() || where == "0") return std::nullopt;
  return where.find("poll") != std::string::npos || where.find("select") != std::string::npos;
}

// Counts typed bytes the program has not read, or gives -1 on failure. It asks on the slave
// because the master's count would be of the program's output.
int PtyTerminal::UnreadInput() const {
  const int slave = open(slave_name_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) return -1;
  int unread = -1;
  if (ioctl(slave, FIONREAD, &unread) != 0) unread = -1;
  close(slave);
  return unread;
}

// Call MarkOutput before sending the keys: with must_write, nothing counts as an answer until
// output has come after the mark. Pass false for keys that draw nothing, or the wait runs to its
// timeout.
bool PtyTerminal::WaitAnswered(bool must_write, int timeout_ms) {
  const long long end = NowMs() + timeout_ms;
  for (;;) {
    // Asked in this order: once the program has taken its input and waits, whatever it wrote
    // before is in the terminal's queue, so an empty queue after that means all of it was read.
    if ((!must_write || OutputSinceMark() > 0) && UnreadInput() <= 0) {
      const std::optional<bool> waiting = WaitingForInput();
      // A failed count is -1 and passes the "<= 0" test above, so it is sorted out here.
      if (!waiting || UnreadInput() < 0) {
        // Where the system cannot tell how the program waits, its quiet has to do.
        WaitQuiet(150);
        return !exited_;
      }
      // If this read brings bytes, the answer was not complete on the screen yet and the loop
      // checks everything again.
      if (*waiting && !ReadSome(0)) return true;
    }
    if (exited_ || NowMs() >= end) return false;
    Pump(5);
  }
}

// Columns and rows count from 1 here and from 0 in libvterm, so (1, 1) becomes {0, 0}. A place off
// the screen gives a default PtyCell.
PtyCell PtyTerminal::Cell(int column, int row) const {
  PtyCell out;
  VTermScreenCell cell{};
  const VTermPos pos{row - 1, column - 1};
  if (vterm_screen_get_cell(screen_, pos, &cell) == 0) return out;
  // An empty cell reads as a space, which keeps text searches simple; combining marks after the
  // first code point are left out.
  out.glyph = cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  out.foreground = ColourIndex(cell.fg, true);
  out.background = ColourIndex(cell.bg, false);
  out.bold = cell.attrs.bold != 0;
  out.blink = cell.attrs.blink != 0;
  out.reverse = cell.attrs.reverse != 0;
  return out;
}

// A last column of 0 means the right edge. Trailing blanks are kept.
std::string PtyTerminal::RowText(int row, int first, int last) const {
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  if (last == 0) last = columns;
  std::string out;
  for (int column = first; column <= last; ++column) AppendUtf8(out, Cell(column, row).glyph);
  return out;
}

// Rows are searched one by one, so a text that wraps onto the next row is not found.
bool PtyTerminal::ScreenContains(std::string_view utf8) const {
  int rows = 0, columns = 0;
  vterm_get_size(vterm_, &rows, &columns);
  for (int row = 1; row <= rows; ++row) {
    if (RowText(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

int PtyTerminal::CursorColumn() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.col + 1;
}

int PtyTerminal::CursorRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
  return pos.row + 1;
}

bool PtyTerminal::BidiSwitchedOff() const {
  return output_.find("\x1b[8l") != std::string::npos;
}

// A program that did not switch reordering off has nothing to restore. Otherwise the last "on"
// must follow the last "off": off at byte 40 and on at 90 passes.
bool PtyTerminal::BidiRestored() const {
  const auto off = output_.rfind("\x1b[8l");
  if (off == std::string::npos) return true;
  const auto on = output_.rfind("\x1b[8h");
  return on != std::string::npos && on > off;
}

bool PtyTerminal::ModesRestored() const {
  termios now{};
  // On Linux the master reports the modes of the program's side, so the slave need not be opened.
  if (master_ < 0 || tcgetattr(master_, &now) != 0) return false;
  return SameModes(now, initial_modes_);
}

bool PtyTerminal::ModesRaw() const {
  termios now{};
  if (master_ < 0 || tcgetattr(master_, &now) != 0) return false;
  return (now.c_lflag & (ECHO | ICANON | ISIG)) == 0;
}

void PtyTerminal::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
  vterm_set_size(vterm_, rows, columns);
}

// Unlike Resize, this leaves the emulator's size alone, so the program is told one size while the
// screen keeps another.
void PtyTerminal::ReportSize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

long PtyTerminal::PeakKilobytes() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The 6 skips "VmHWM:"; atol then passes the blanks and stops at the unit, so "VmHWM:  5120
    // kB" gives 5120. The program has to be still unreaped.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

void PtyTerminal::Signal(int signal_number) {
  if (pid_ > 0 && !exited_) kill(pid_, signal_number);
  // Cleared here because Reap does not ask for continues; a stale true would end the next
  // WaitStopped at once.
  if (signal_number == SIGCONT) stopped_ = false;
}

// Closing the master makes the kernel hang up the program's session. The -1 makes later reads and
// writes do nothing, while the screen and output_ stay readable.
void PtyTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

bool PtyTerminal::WaitExit(int timeout_ms) {
  const long long end = NowMs() + timeout_ms;
  while (!exited_) {
    if (NowMs() >= end) return false;
    Pump(10);
    // Pump reaps when a read comes back empty, so this catches an exit under steady output. Pump
    // once more afterwards if the last output matters.
    Reap(0);
  }
  return true;
}

bool PtyTerminal::WaitStopped(int timeout_ms) {
  const long long end = NowMs() + timeout_ms;
  for (;;) {
    Reap(WUNTRACED);
    // An exit ends the wait too, since no stop can follow it.
    if (stopped_ || exited_) return stopped_;
    if (NowMs() >= end) return false;
    Pump(10);
  }
}

double PtyTerminal::CpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may itself hold spaces or ")", so fields are
  // counted from the last one.
  const auto close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::istringstream fields(text.substr(close_paren + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // Fields after the name: state is 3rd overall; utime and stime are the 14th and 15th.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  // Both times are in clock ticks: 150 and 50 at 100 ticks a second give 2.0.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}
