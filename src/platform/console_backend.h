// What stands behind the text screen: a real terminal or the headless console of the tests. The
// screen unit (crt.cpp) owns the cells; a backend only shows them and supplies keys and time.
#pragma once

#include <cstdint>
#include <deque>

// A snapshot of what the screen shows, handed to a backend whenever the program waits.
struct ScreenView {
  const std::uint8_t* cells;  // ScreenMemory: character, attribute, row by row
  int columns;                // 40 or 80
  int rows;                   // 25
  int cursor_column;          // 1-based
  int cursor_row;
  bool cursor_visible;  // full block or hidden
};

// One key as the old keyboard delivered it: an ordinary character, or 0 followed by a scan code.
struct PcKey {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;  // only when ch is 0
};

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Called by the screen unit when the program starts to wait; shows the cells as they are.
  virtual void Present(const ScreenView& view) = 0;
  // Called by KeyAvailable with an empty key queue. Waits at most timeout_ms for input and appends
  // the keys it decoded to keys. Returns at once when keys are already there.
  virtual void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) = 0;
  // Called by DelayMs, after Present.
  virtual void Sleep(int milliseconds) = 0;
  // Called for the bell byte 7.
  virtual void Beep() {}
  // Called when the game switches between 40 and 80 columns.
  virtual void TextModeChanged(int /*columns*/) {}
};

// The backend in use; the terminal's or a test's. The screen unit does not own it.
void SetConsoleBackend(ConsoleBackend* backend);
ConsoleBackend* CurrentConsoleBackend();
// Puts the screen unit back to its state before start-up (mode 3, blank cells, no keys queued).
void ResetScreenUnit();
// Shows the cells now (used at the end of the program, so the last screen is seen).
void PresentScreen();
