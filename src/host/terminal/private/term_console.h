// The terminal console: the cells drawn in a real terminal through ncursesw, the keys read from it,
// waits that cost no CPU, and the signals acted on while the game holds it. Taking and giving
// back the terminal, its signals and resizes are in term_console.cpp; the waits in term_input.cpp;
// the drawing in term_draw.cpp; what the terminal can do in term_caps.cpp; the keys in
// term_keys.cpp and term_key_tables.cpp.
#pragma once

#include <termios.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/posix/monotonic_clock.h"
#include "host/terminal/private/term_caps.h"
#include "host/terminal/term_keys.h"
#include "host/terminal/term_output.h"
#include "platform/console_backend.h"
#include "platform/crt.h"

// How long after an Esc the next byte may come and still belong to the same key sequence.
inline constexpr int kEscDelayMs = 25;

// Monotonic milliseconds.
inline long long TermNowMs() {
  return MonotonicNowMs();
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
  void CollectKeys(std::deque<PcKey>& keys) override;
  void Sleep(int milliseconds) override;
  void Beep() override;

 private:
  void Enter();
  void GrowToScreen();
  // The last screen presented is blank: nothing but blanks on black.
  bool ShowsBlank() const;
  void Draw(bool full);
  void DrawTooSmall(int columns, int rows);
  void DrawCell(int y, int x, const TermCell& cell);
  void PlaceCursor(const Placement& placement);
  // The terminal's own cursor shape again, when the game's block was asked for.
  void PutBackCursorShape();
  short Pair(const TermCell& cell);
  void CheckSignals();
  void Suspend();
  void Resize();
  void HungUp();
  bool DrainInput(std::deque<PcKey>& keys);
  // Takes in what the terminal has answered to the reordering question (with wait, waiting up to
  // its deadline); true when bytes were read. Until the answer is in, no key is read.
  bool TakeAnswer(bool wait);
  // Waits up to ms for the signal pipe, and for input when with_input; input_ready says whether
  // input came. A terminal found hung up goes to HungUp, which ends a running program.
  void WaitFor(int ms, bool with_input, bool& input_ready);
  bool SoftBlinkActive() const { return !caps_.blink_reliable && blinking_; }
  bool BlinkOff() const;
  int UntilBlinkChange() const;

  bool taken_ = false;
  bool hung_up_ = false;
  bool no_cursor_address_ = false;
  bool running_ = false;
  int end_code_ = 0;
  termios original_modes_{};
  bool have_modes_ = false;
  TermModes modes_;
  TermCaps caps_;
  std::vector<bool> pair_ready_;
  TermKeyDecoder decoder_;
  ReorderingAnswer reordering_answer_;
  int empty_reads_ = 0;

  // The last view presented, on the program's own cells, so that a resize, a blink or a return
  // from a stop can redraw; blank cells before the first.
  static constexpr std::array<std::uint8_t, kScreenMemoryBytes> kNoCells{};
  ScreenView view_{kNoCells.data(), 80, 25, 1, 1, true};
  bool have_view_ = false;
  bool blinking_ = false;
  bool last_blink_off_ = false;

  // What the terminal shows now.
  TermFrame shown_{};
  // The screen's bytes and width as last drawn, so that a drawing renders only what changed: the
  // one copy of the screen the terminal keeps.
  std::array<std::uint8_t, kScreenMemoryBytes> shown_cells_{};
  int shown_view_columns_ = 0;
  bool shown_valid_ = false;
  Placement shown_placement_;
  bool too_small_ = false;
  int shown_columns_ = 0, shown_rows_ = 0;
  int cursor_state_ = -1;  // -1 unknown, 0 hidden, 1 the terminal's own shape, 2 the block
  // The cursor's shape as the game asks for it and as the terminal had it; whether it was asked
  // for since the terminal was taken, so that a shape the game never changed is never sent back.
  std::string blinking_block_;
  std::string cursor_restore_;
  bool cursor_shape_changed_ = false;
  int cursor_y_ = -1, cursor_x_ = -1;
};

// The one terminal console of the program.
TerminalConsole& Terminal();
