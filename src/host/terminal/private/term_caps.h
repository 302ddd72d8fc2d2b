// What the terminal can do and what we tell it: its colours and blinking, whether it can place the
// cursor, and the mode switches of the terminals that lay Hebrew out themselves.
#pragma once

#include <string>
#include <utility>

#include "host/terminal/term_output.h"

// What the environment says of the terminal, read before it is taken.
struct TermModes {
  bool konsole = false;       // Konsole: its own switch for laying text out
  bool mlterm = false;        // mlterm: likewise
  bool tmux = false;          // inside tmux: the switches also go through to the terminal outside
  bool cursor_shapes = true;  // the cursor's shape may be set (not on the Linux console)
  // The terminal grows its window when asked to (VTE and mlterm). Konsole grows the
  // pseudo-terminal but not its window, and tmux cannot grow the window it runs in.
  bool grows_on_request = false;
  // The terminal said its own reordering was off before the game (only VTE says).
  bool reordering_was_off = false;
  // Without an alternate screen the game draws over rows the terminal already has, which VTE
  // keeps reordering unless the switch reaches each of them: that many rows get it.
  bool alternate_screen = true;
  int rows = 0;
};
TermModes DetectTermModes();

// Read once the screen has started (newterm). A terminal that cannot place the cursor (dumb, a
// printer) would show the screens as one garbled line.
bool CanPlaceCursor();
// Starts the colours when there are any.
TermCaps ReadTermCaps();
// The terminal lays out nothing itself while the game holds it, and does again once given back.
std::string BidiOffBytes(const TermModes& modes);
std::string BidiOnBytes(const TermModes& modes);
// What a crash writes on its way out (the cursor's shape apart: see SetCrashCursorRestore).
std::string CrashRestoreBytes(const TermModes& modes);
// Read once the screen has started. The cursor while a key is awaited: a block that blinks, as the
// old card's did (DECSCUSR 1, through terminfo's Ss where the terminal has it). A terminal that
// cannot blink its cursor, or whose user turned blinking off, shows it steady.
std::string BlinkingBlockBytes();
// The terminal's own cursor shape again, once the game has changed it: terminfo's Se where the
// terminal has it, otherwise DECSCUSR 0, the shape of the terminal's own settings.
std::string CursorRestoreBytes();

// Whether the terminal reorders right-to-left text itself: asked at the start (CSI 8 $ p), the
// answer read from standard input, raw by now, while the first screen is drawn, so that the
// question costs no round trip before it. Only the end needs the answer.
class ReorderingAnswer {
 public:
  // Sends the question; false when it could not be written (then no answer is awaited).
  bool Ask(long long now_ms, int wait_ms);
  // True until the answer has come or wait_ms has passed since the question.
  bool Pending() const { return pending_; }
  long long DeadlineMs() const { return deadline_ms_; }
  // Reads what the terminal has sent meanwhile; with wait, waits for the rest of the answer up to
  // the deadline. True when any byte was read. Once the answer is in (or the time is up) it is no
  // longer pending, and the bytes that were no answer (keys typed meanwhile) wait in Rest.
  bool Collect(long long now_ms, bool wait);
  // True when the terminal said its own reordering is off.
  bool ReorderingOff() const { return reordering_off_; }
  std::string TakeRest() { return std::exchange(bytes_, {}); }

 private:
  bool pending_ = false;
  bool reordering_off_ = false;
  long long deadline_ms_ = 0;
  std::string bytes_;
};
// The terminal has an alternate screen, which keeps the shell's screen apart from the game's.
bool HasAlternateScreen();
// The terminal's own colours, then a clear: the blank a terminal without an alternate screen keeps.
std::string DefaultColoursClearBytes();
