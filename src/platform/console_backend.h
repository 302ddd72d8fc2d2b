// What stands behind the text screen: a host's console (the terminal, the window, the web page) or
// the headless one. The screen unit (crt.cpp) owns the cells; a backend only shows them and
// supplies keys and time.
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

// The screen's rows in both text modes.
inline constexpr int kScreenRows = 25;
// The attribute bit that blinks a cell's foreground.
inline constexpr std::uint8_t kBlinkAttribute = 0x80;

// The view's width: 40 in the 40-column mode, 80 for any other width a view may give.
constexpr int ViewColumns(const ScreenView& view) {
  return view.columns == 40 ? 40 : 80;
}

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

// The seam a host's console fills (src/host/README.md tells the whole contract). Every call comes
// from the game's own thread: the screen unit calls Present before each WaitForKeys and each
// Sleep, so a backend always has the screen as it stands when it waits. A backend may end the
// game only from inside WaitForKeys, Sleep or Present, and only by Halt (a closed window, a
// signal, a new start on the page); it never calls back into the game.
class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  // Called by the screen unit when the program starts to wait, and once more at the end so that
  // the last screen is seen; shows the cells as they are. The view's cells are the screen unit's
  // and stay as they are until the program runs again: a backend that draws later (a blink, a
  // resize) keeps a copy, one per frame.
  virtual void Present(const ScreenView& view) = 0;
  // Called by KeyAvailable, after Present, with an empty key buffer. Waits at most timeout_ms (0:
  // not at all) for input and appends the keys it decoded to keys (handed over empty), in the
  // order they were typed; it may return early with none. The screen unit decides which of them
  // the old keyboard's buffer keeps: a host never drops keys for room.
  virtual void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) = 0;
  // Called by KeyAvailable and after each delay: appends the keys typed since the last call,
  // without waiting, so that keys typed while the game is busy meet a buffer as full as the old
  // keyboard's was. A backend whose keys come only when asked for (a test's script) needs none.
  virtual void CollectKeys(std::deque<PcKey>& /*keys*/) {}
  // Called by DelayMs, after Present: lets the time pass (a host keeps showing the blink
  // meanwhile); keys that come are kept for the next CollectKeys or WaitForKeys.
  virtual void Sleep(int milliseconds) = 0;
  // Called for the bell byte 7 as the program writes it, with no Present before it; never waits
  // and never halts.
  virtual void Beep() {}
};

// The backend in use: the one the hosts' runner set for the game, or a test's. The screen unit does
// not own it.
void SetConsoleBackend(ConsoleBackend* backend);
ConsoleBackend* CurrentConsoleBackend();
// Puts the screen unit back to its state before start-up (mode 3, blank cells, no keys queued).
void ResetScreenUnit();
// Shows the cells now (used at the end of the program, so the last screen is seen).
void PresentScreen();
