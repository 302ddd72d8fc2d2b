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
  // Set by SetCursorShape's full block; a text mode starts with the normal shape, which a host
  // with a shape of its own (the terminal) may show as its own.
  bool cursor_block = false;
};

// One key as the old keyboard delivered it: an ordinary character, or 0 followed by a scan code.
struct PcKey {
  std::uint8_t ch = 0;
  std::uint8_t scan = 0;  // only when ch is 0
};

// The scan codes of the extended keys that come after a 0, as the old keyboard gave them.
inline constexpr std::uint8_t kScanF1 = 0x3B;
inline constexpr std::uint8_t kScanF2 = 0x3C;
inline constexpr std::uint8_t kScanF3 = 0x3D;
inline constexpr std::uint8_t kScanF4 = 0x3E;
inline constexpr std::uint8_t kScanF5 = 0x3F;
inline constexpr std::uint8_t kScanF6 = 0x40;
inline constexpr std::uint8_t kScanF7 = 0x41;
inline constexpr std::uint8_t kScanF8 = 0x42;
inline constexpr std::uint8_t kScanF9 = 0x43;
inline constexpr std::uint8_t kScanF10 = 0x44;
inline constexpr std::uint8_t kScanHome = 0x47;
inline constexpr std::uint8_t kScanUp = 0x48;
inline constexpr std::uint8_t kScanPageUp = 0x49;
inline constexpr std::uint8_t kScanLeft = 0x4B;
inline constexpr std::uint8_t kScanKeypad5 = 0x4C;  // the middle of the keypad, without Num Lock
inline constexpr std::uint8_t kScanRight = 0x4D;
inline constexpr std::uint8_t kScanEnd = 0x4F;
inline constexpr std::uint8_t kScanDown = 0x50;
inline constexpr std::uint8_t kScanPageDown = 0x51;
inline constexpr std::uint8_t kScanInsert = 0x52;
inline constexpr std::uint8_t kScanDelete = 0x53;
inline constexpr std::uint8_t kScanF11 = 0x85;
inline constexpr std::uint8_t kScanF12 = 0x86;

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Called by the screen unit when the program starts to wait; shows the cells as they are.
  virtual void Present(const ScreenView& view) = 0;
  // Called by KeyAvailable with an empty key buffer. Waits at most timeout_ms for input and appends
  // the keys it decoded to keys (handed over empty), in the order they were typed. The screen unit
  // decides which of them the old keyboard's buffer keeps: a host never drops keys for room.
  virtual void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) = 0;
  // Called by KeyAvailable and after each delay: appends the keys typed since the last call,
  // without waiting, so that keys typed while the game is busy meet a buffer as full as the old
  // keyboard's was. A backend whose keys come only when asked for (a test's script) needs none.
  virtual void CollectKeys(std::deque<PcKey>& /*keys*/) {}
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
