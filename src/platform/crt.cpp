// The screen unit: the cells, the cursor, the colours and the key queue. Backends only show the
// cells and feed keys; everything the game can observe is decided here.
#include "platform/crt.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>

#include "platform/colours.h"
#include "platform/console_backend.h"
#include "platform/pc_speaker.h"

std::uint8_t ScreenMemory[kScreenMemoryBytes];
std::uint8_t TextAttribute = kPlainAttribute;

namespace {

constexpr int kRows = 25;
// The old keyboard's buffer: the BIOS keeps typed keys in its ring of 16 words at 40:1E, one word
// always left free to tell a full ring from an empty one, so 15 keys can wait unread. A key typed
// while it is full is lost; the BIOS beeped, we drop it in silence, since the speaker is the
// game's own and a beep would sound like a wrong guess, and even when the sound is off.
constexpr std::size_t kKeyBufferKeys = 15;
// How long KeyAvailable waits for input before it says no. A key, a signal or a resize ends the
// wait at once and the hosts keep their own blinking time inside it, so the wait only bounds how
// often an idle game wakes up: once a second, which costs nothing one could measure (the game's
// loops that wait for a key need no look of their own in between).
constexpr int kKeyPollMs = 1000;

struct ScreenUnit {
  int mode = 3;
  int columns = 80;
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = true;
  bool cursor_block = false;
  bool break_check = true;
  bool pending_scan = false;
  std::uint8_t pending_scan_code = 0;
  std::deque<PcKey> keys;
  ConsoleBackend* backend = nullptr;
  // The last KeyAvailable found no key, and no key was read and no delay run since. Only a repeated
  // question waits for input, so a loop that polls costs no CPU, while a single look (the settings
  // screen throwing away typed-ahead keys) answers at once.
  bool asked_in_vain = false;
};

ScreenUnit unit;

void BlankCells(int first_cell, int count, std::uint8_t attribute) {
  const int cells = unit.columns * kRows;
  const int last = std::min(first_cell + count, cells);
  for (int i = std::max(first_cell, 0); i < last; ++i) {
    ScreenMemory[2 * i] = ' ';
    ScreenMemory[2 * i + 1] = attribute;
  }
}

void ScrollUp() {
  const int row_bytes = unit.columns * 2;
  std::memmove(ScreenMemory, ScreenMemory + row_bytes,
               static_cast<std::size_t>(row_bytes * (kRows - 1)));
  BlankCells(unit.columns * (kRows - 1), unit.columns, TextAttribute);
}

void LineDown() {
  if (unit.cursor_row < kRows) {
    ++unit.cursor_row;
  } else {
    ScrollUp();
  }
}

void PutByte(std::uint8_t ch) {
  switch (ch) {
    case 7:
      if (unit.backend != nullptr) unit.backend->Beep();
      return;
    case 8:
      if (unit.cursor_column > 1) --unit.cursor_column;
      return;
    case 10:
      LineDown();
      return;
    case 13:
      unit.cursor_column = 1;
      return;
    default:
      break;
  }
  const int cell = (unit.cursor_row - 1) * unit.columns + (unit.cursor_column - 1);
  ScreenMemory[2 * cell] = ch;
  ScreenMemory[2 * cell + 1] = TextAttribute;
  if (++unit.cursor_column > unit.columns) {
    unit.cursor_column = 1;
    LineDown();
  }
}

// Keys from the backend into the buffer, in order, as far as there is room.
void StoreKeys(const std::deque<PcKey>& typed, std::size_t room) {
  for (const PcKey& key : typed) {
    if (unit.keys.size() < room) unit.keys.push_back(key);
  }
}

void CollectTypedKeys() {
  if (unit.backend == nullptr) return;
  std::deque<PcKey> typed;
  unit.backend->CollectKeys(typed);
  StoreKeys(typed, kKeyBufferKeys);
}

ScreenView CurrentView() {
  return ScreenView{ScreenMemory,       unit.columns,    kRows,
                    unit.cursor_column, unit.cursor_row, unit.cursor_visible,
                    unit.cursor_block};
}

}  // namespace

void SetConsoleBackend(ConsoleBackend* backend) {
  unit.backend = backend;
}
ConsoleBackend* CurrentConsoleBackend() {
  return unit.backend;
}

void ResetScreenUnit() {
  ConsoleBackend* backend = unit.backend;
  unit = ScreenUnit{};
  unit.backend = backend;
  TextAttribute = kPlainAttribute;
  std::memset(ScreenMemory, 0, sizeof ScreenMemory);
  BlankCells(0, unit.columns * kRows, kPlainAttribute);
}

void PresentScreen() {
  if (unit.backend != nullptr) unit.backend->Present(CurrentView());
}

void SetTextMode(int mode) {
  unit.mode = mode == 1 ? 1 : 3;
  unit.columns = unit.mode == 1 ? 40 : 80;
  // The whole saved-screen area goes blank, not just the visible part, so a copy of the first
  // 4000 bytes never carries cells of the other mode.
  FillPlainBlank(ScreenMemory, kScreenMemoryBytes);
  unit.cursor_column = 1;
  unit.cursor_row = 1;
  unit.cursor_visible = true;
  unit.cursor_block = false;
}

void SetForeground(int colour) {
  const auto c = static_cast<unsigned>(colour);
  std::uint8_t attribute = static_cast<std::uint8_t>((TextAttribute & 0x70U) | (c & 0x0FU));
  if (c >= kBlink) attribute = static_cast<std::uint8_t>(attribute | kBlinkBit);
  TextAttribute = attribute;
}

void SetBackground(int colour) {
  const auto c = static_cast<unsigned>(colour);
  TextAttribute = static_cast<std::uint8_t>((TextAttribute & 0x8FU) | ((c & 7U) << 4));
}

void MoveCursor(int column, int row) {
  if (column < 1 || column > unit.columns || row < 1 || row > kRows) return;
  unit.cursor_column = column;
  unit.cursor_row = row;
}

void ClearScreen() {
  BlankCells(0, unit.columns * kRows, TextAttribute);
  unit.cursor_column = 1;
  unit.cursor_row = 1;
}

void ClearToLineEnd() {
  const int cell = (unit.cursor_row - 1) * unit.columns + (unit.cursor_column - 1);
  BlankCells(cell, unit.columns - unit.cursor_column + 1, TextAttribute);
}

void ConsoleWrite(std::string_view text) {
  for (char c : text) PutByte(static_cast<std::uint8_t>(c));
}

void ConsoleWriteChar(std::uint8_t ch) {
  PutByte(ch);
}

void ConsoleWriteInt(long value) {
  ConsoleWrite(std::to_string(value));
}

void ConsoleWriteLineEnd() {
  PutByte(13);
  PutByte(10);
}

void SetCellAttribute(int count, int row, int column, std::uint8_t attribute) {
  if (column < 1 || column > unit.columns || row < 1 || row > kRows) return;
  const int first = (row - 1) * unit.columns + (column - 1);
  const int last = std::min(first + std::max(count, 0), unit.columns * kRows);
  for (int i = first; i < last; ++i) ScreenMemory[2 * i + 1] = attribute;
}

std::uint8_t AttributeAtCursor() {
  const int cell = (unit.cursor_row - 1) * unit.columns + (unit.cursor_column - 1);
  return ScreenMemory[2 * cell + 1];
}

void SetCursorShape(int start_line, int end_line) {
  unit.cursor_visible = start_line <= end_line;
  unit.cursor_block = unit.cursor_visible && start_line == 0;
}

bool KeyAvailable() {
  if (unit.pending_scan) return true;
  CollectTypedKeys();
  if (!unit.keys.empty()) return true;
  if (unit.backend == nullptr) return false;
  unit.backend->Present(CurrentView());
  std::deque<PcKey> typed;
  const bool waits = unit.asked_in_vain;
  unit.backend->WaitForKeys(typed, waits ? kKeyPollMs : 0);
  // Keys that came while the game waited: it took the first the moment it came, before the next
  // could follow, so that one never took up room in the buffer. A burst typed at once is therefore
  // kept alike whether the host hands it over whole or key by key.
  StoreKeys(typed, waits ? kKeyBufferKeys + 1 : kKeyBufferKeys);
  unit.asked_in_vain = unit.keys.empty();
  return !unit.keys.empty();
}

std::uint8_t ReadKeyChar() {
  while (!KeyAvailable()) {
  }
  if (unit.pending_scan) {
    unit.pending_scan = false;
    return unit.pending_scan_code;
  }
  const PcKey key = unit.keys.front();
  unit.keys.pop_front();
  unit.asked_in_vain = false;
  if (key.ch == 0) {
    unit.pending_scan = true;
    unit.pending_scan_code = key.scan;
  }
  return key.ch;
}

void DelayMs(int milliseconds) {
  if (milliseconds <= 0 || unit.backend == nullptr) return;
  unit.asked_in_vain = false;
  unit.backend->Present(CurrentView());
  unit.backend->Sleep(milliseconds);
  CollectTypedKeys();
}

void ToneOn(int hertz) {
  if (hertz <= 18) return;
  ProgramSpeakerChannel(static_cast<std::uint16_t>(kTimerClockHz / hertz));
  SetSpeakerGate(true);
}

void ToneOff() {
  SetSpeakerGate(false);
}

void SetBreakCheck(bool on) {
  unit.break_check = on;
}

int CurrentTextMode() {
  return unit.mode;
}
int ScreenColumns() {
  return unit.columns;
}
int CursorColumn() {
  return unit.cursor_column;
}
int CursorRow() {
  return unit.cursor_row;
}
bool CursorVisible() {
  return unit.cursor_visible;
}

std::uint8_t CellChar(int column, int row) {
  if (column < 1 || column > unit.columns || row < 1 || row > kRows) return 0;
  return ScreenMemory[2 * ((row - 1) * unit.columns + column - 1)];
}

std::uint8_t CellAttribute(int column, int row) {
  if (column < 1 || column > unit.columns || row < 1 || row > kRows) return 0;
  return ScreenMemory[2 * ((row - 1) * unit.columns + column - 1) + 1];
}

namespace {
// Before start-up the screen is the blank 80-column screen in light grey.
struct InitialScreen {
  InitialScreen() { ResetScreenUnit(); }
} initial_screen;
}  // namespace
