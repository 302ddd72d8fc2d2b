// The colour text screen and keyboard that the game is written for: two text modes of 25 rows
// (40 or 80 columns), a cell array of character and attribute bytes, a cursor, colours, keys with
// extended codes, delays and a speaker tone. The cells are the truth; a console backend (a host's:
// the terminal, the window, the page, or the headless one) shows them whenever the program waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/colours.h"

// The cells, row by row, each a code page 862 character byte and then an attribute byte. Dialogues
// save the screen by copying the first kScreenMemoryBytes bytes away and back.
inline constexpr int kScreenMemoryBytes = 4000;
extern std::uint8_t ScreenMemory[kScreenMemoryBytes];

// Used by every write and clear: bits 0-3 foreground, 4-6 background, 7 blink.
extern std::uint8_t TextAttribute;
// What a text mode's set and the start leave: light grey on black.
inline constexpr std::uint8_t kPlainAttribute = Attribute(kLightGrey, kBlack);
// Blanks `bytes` bytes of cells as a text mode's set leaves the screen: spaces, kPlainAttribute.
inline void FillPlainBlank(std::uint8_t* cells, std::size_t bytes) {
  for (std::size_t i = 0; i + 1 < bytes; i += 2) {
    cells[i] = ' ';
    cells[i + 1] = kPlainAttribute;
  }
}

// Called by the settings screen and the main loop: 1 is 40x25, 3 is 80x25. All cells blank with
// attribute 7, cursor at 1,1 with its normal shape; TextAttribute is kept.
void SetTextMode(int mode);
// 0-15 set the foreground and clear blink; 16 or more set value mod 16 with blink.
void SetForeground(int colour);
// Background := value mod 8; blink is kept.
void SetBackground(int colour);
// 1-based column and row; a position outside the screen (0 included) is ignored.
void MoveCursor(int column, int row);
// All cells blank in TextAttribute; cursor to 1,1.
void ClearScreen();
// Blanks from the cursor to the end of its row; the cursor stays.
void ClearToLineEnd();
// Writes each byte at the cursor in TextAttribute: 7 beeps, 8 moves left (not past column 1),
// 10 moves down, 13 goes to column 1; past the last column the cursor wraps to the next row, and
// moving down from row 25 scrolls the screen up. Every other byte shows its glyph.
void ConsoleWrite(std::string_view text);
void ConsoleWriteChar(std::uint8_t ch);
void ConsoleWriteInt(long value);
void ConsoleWriteLineEnd();
// Sets the attribute bytes of count cells from row,column on; nothing else changes.
void SetCellAttribute(int count, int row, int column, std::uint8_t attribute);
// The attribute of the cell under the cursor.
std::uint8_t AttributeAtCursor();
// 0,16 is the full block; 16,0 hides the cursor.
void SetCursorShape(int start_line, int end_line);
// True while a key waits or the scan code of an extended key is pending. Takes nothing. Typed keys
// wait in the old keyboard's buffer of 15 (crt.cpp); those typed into a full buffer are lost. A
// first look answers at once; a look again after one that found nothing waits up to a tenth of a
// second for input before it says no, so a loop that polls costs no CPU.
bool KeyAvailable();
// Waits for a key and takes one byte: an extended key gives 0 and then its scan code on the next
// call; Ctrl-C and Ctrl-Break give 3. No echo.
std::uint8_t ReadKeyChar();
// Sleeps; 0 returns at once.
void DelayMs(int milliseconds);
// Speaker tone of 1193180 / (1193180 div hertz) Hz; 18 Hz or less is ignored.
void ToneOn(int hertz);
void ToneOff();
// Only records the switch of Ctrl-Break ending the program; nothing reads it. The game switches it
// off at start-up, and either way Ctrl-C and Ctrl-Break arrive as the key 3.
void SetBreakCheck(bool on);

// Read-only views for the game and the tests.
int CurrentTextMode();  // 1 or 3
int ScreenColumns();    // 40 or 80
int CursorColumn();
int CursorRow();
bool CursorVisible();  // false after SetCursorShape(16, 0)
// The character and attribute of a cell, 1-based.
std::uint8_t CellChar(int column, int row);
std::uint8_t CellAttribute(int column, int row);
