// End-to-end harness: runs a program in a pseudo-terminal and reads what the terminal shows
// through libvterm, as a pupil would see it. Every wait has a timeout; the destructor kills a child
// that is still running, so a test never hangs.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyOptions {
  std::string binary;                    // the program to run, no arguments
  std::string working_folder = ".";      // its current folder
  std::vector<std::string> environment;  // extra "NAME=value" entries (TERM, LANG are set)
  int columns = 80;
  int rows = 25;
  bool stdin_not_terminal = false;  // standard input from /dev/null instead of the terminal
  // A terminal that grows when the program asks (CSI 8 ; rows ; columns t), as VTE does.
  bool grows_on_request = false;
  // What the terminal answers when asked for its right-to-left reordering mode (CSI 8 $ p): 1 on,
  // 2 off. 0: the answer of the screen kept here (libvterm knows no such mode).
  int bidi_mode_answer = 0;
  // The cursor before the program starts: a steady block, as xterm and mlterm show it unless told
  // otherwise; true for a blinking block.
  bool cursor_blinks_at_start = false;
};

// One cell of the terminal's screen. Colours are the terminal's numbers; -1 is the default.
struct PtyCell {
  char32_t glyph = U' ';
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

class PtyTerminal {
 public:
  // Starts the program in a fresh pseudo-terminal with TERM=xterm-256color and a UTF-8 locale.
  explicit PtyTerminal(const PtyOptions& options);
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes as the keyboard would ("\x1b[A" is the Up arrow, "\r" Enter).
  void Send(std::string_view bytes);
  // Reads the program's output into the screen for ms milliseconds (or until it has ended).
  void Pump(int ms);
  // Pumps until the condition holds or timeout_ms passed; returns the condition.
  bool WaitUntil(const std::function<bool()>& condition, int timeout_ms = 3000);
  // Pumps until the UTF-8 text shows anywhere on the screen.
  bool WaitForText(std::string_view utf8, int timeout_ms = 3000);
  // Pumps until the program's output has been quiet for quiet_ms.
  void WaitQuiet(int quiet_ms = 100, int timeout_ms = 3000);
  // Pumps until the program has taken every byte sent to it, waits for input again, and all it
  // wrote is read: its answer to a key or a signal is complete, with no pause of a fixed length.
  // With must_write, the answer must also have begun since the last MarkOutput: after a signal,
  // or after a lone Esc (which the program knows as a key only once a short wait of its own shows
  // no sequence follows). False on timeout or when the program has ended. Where the system does
  // not say how a program waits, a quiet of 150 ms stands in for the waiting.
  bool WaitAnswered(bool must_write, int timeout_ms = 3000);
  // Reads one batch of the program's output into the screen, waiting at most timeout_ms for it;
  // true when bytes came. For timing to the millisecond, where Pump's slices are too coarse.
  bool ReadOnce(int timeout_ms) { return ReadSome(timeout_ms); }

  // The screen as it stands, 1-based column and row.
  PtyCell Cell(int column, int row) const;
  // A row as UTF-8, columns first to last (last 0: the row's end).
  std::string RowText(int row, int first = 1, int last = 0) const;
  bool ScreenContains(std::string_view utf8) const;
  int CursorColumn() const;  // 1-based
  int CursorRow() const;
  bool CursorVisible() const { return cursor_visible_; }
  bool CursorBlinking() const { return cursor_blink_; }
  int CursorShape() const { return cursor_shape_; }  // 1 block, 2 underline, 3 bar
  bool AlternateScreen() const { return alternate_screen_; }
  // The cursor's shape and blinking are as the terminal had them before the program started.
  bool CursorShapeRestored() const {
    return cursor_shape_ == initial_cursor_shape_ && cursor_blink_ == initial_cursor_blink_;
  }
  // True when the terminal's own reordering of right-to-left text was switched off at any time,
  // and whether it is back on now (or was never touched).
  bool BidiSwitchedOff() const;
  bool BidiRestored() const;
  // The terminal modes (termios) now equal those from before the program started.
  bool ModesRestored() const;
  // The modes are raw: no echo, no line editing, no signals from keys.
  bool ModesRaw() const;

  // Everything the program wrote, and its size since the last MarkOutput.
  const std::string& Output() const { return output_; }
  void MarkOutput() { mark_ = output_.size(); }
  std::size_t OutputSinceMark() const { return output_.size() - mark_; }

  // Changes the terminal's size; the program gets SIGWINCH.
  void Resize(int columns, int rows);
  // Tells the program a size far beyond the screen kept here (which stays as it is).
  void ReportSize(int columns, int rows);
  // The most memory the program has held at any time so far, in kilobytes (VmHWM).
  long PeakKilobytes() const;
  // Sends a signal to the program.
  void Signal(int signal_number);
  // Closes the terminal under the program (it gets SIGHUP and end of file).
  void HangUp();

  // Waits for the program to end; false on timeout.
  bool WaitExit(int timeout_ms = 3000);
  // Waits for the program to stop (SIGSTOP, SIGTSTP); false on timeout.
  bool WaitStopped(int timeout_ms = 3000);
  bool Exited() const { return exited_; }
  // After the end: the exit code (or -1 when a signal ended it) and the ending signal (or 0).
  int ExitCode() const { return exit_code_; }
  int TermSignal() const { return term_signal_; }
  // CPU seconds (user and system) the program has used so far.
  double CpuSeconds() const;
  pid_t Pid() const { return pid_; }

 private:
  bool ReadSome(int timeout_ms);
  // The program's main thread sleeps in poll or select, as it does only while it waits for input;
  // nullopt when the system does not say where a program sleeps.
  std::optional<bool> WaitingForInput() const;
  // Bytes sent that the program has not read yet.
  int UnreadInput() const;
  void Reap(int options);
  // Answers the program's requests in the output read since the last look, as a real terminal
  // would.
  void AnswerRequests();
  friend struct PtyTerminalCallbacks;

  int master_ = -1;
  std::string slave_name_;
  pid_t pid_ = -1;
  bool exited_ = false;
  bool stopped_ = false;
  int exit_code_ = -1;
  int term_signal_ = 0;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  termios initial_modes_{};
  std::string output_;
  std::size_t mark_ = 0;
  bool cursor_visible_ = true;
  bool cursor_blink_ = true;
  int cursor_shape_ = 1;
  bool initial_cursor_blink_ = true;
  int initial_cursor_shape_ = 1;
  bool alternate_screen_ = false;
  bool grows_on_request_ = false;
  int bidi_mode_answer_ = 0;
  std::size_t answered_ = 0;  // how much of the output has been looked at for requests
};
