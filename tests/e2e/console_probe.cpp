// A small program for the end-to-end tests of the terminal console: it writes known cells through
// the screen unit, shows each key it reads, and ends in the ways the game can end.
#include <cstdlib>
#include <string>

#include "host/run/game_host.h"
#include "host/terminal/term_host.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"

namespace {

void Put(int column, int row, std::uint8_t ch, std::uint8_t attribute) {
  const int cell = (row - 1) * ScreenColumns() + column - 1;
  ScreenMemory[2 * cell] = ch;
  ScreenMemory[2 * cell + 1] = attribute;
}

void Say(int row, const std::string& text) {
  TextAttribute = 7;
  MoveCursor(1, row);
  ClearToLineEnd();
  ConsoleWrite(text);
}

// Row 1: alef to tav. Row 2: frames, the hidden mark, the header mark, every control byte.
// Row 3: the 16 foregrounds on blue, then a blinking white. Row 4: the 8 backgrounds.
// Row 5: a story line full of escape sequences. Row 25: ready.
void DrawTestScreen() {
  SetTextMode(3);
  for (int i = 0; i < 27; ++i) Put(1 + i, 1, static_cast<std::uint8_t>(0x80 + i), 0x07);
  const std::uint8_t frame[] = {0xC9, 0xCD, 0xBB, 0xDA, 0xC4, 0xBF, 0x16, 0xFE};
  for (int i = 0; i < 8; ++i) Put(1 + i, 2, frame[i], 0x07);
  for (int i = 0; i < 32; ++i) Put(11 + i, 2, static_cast<std::uint8_t>(i), 0x07);
  Put(43, 2, 0x7F, 0x07);
  for (int i = 0; i < 16; ++i)
    Put(1 + i, 3, static_cast<std::uint8_t>('A' + i), static_cast<std::uint8_t>(0x10 | i));
  Put(17, 3, 'B', 0x8F);
  for (int i = 0; i < 8; ++i)
    Put(1 + i, 4, static_cast<std::uint8_t>('a' + i), static_cast<std::uint8_t>((i << 4) | 0x0F));
  const std::string story = "\x1b[2J\x1b[H\x1b]0;title\x07\x1b[31mred";
  for (std::size_t i = 0; i < story.size(); ++i)
    Put(1 + static_cast<int>(i), 5, static_cast<std::uint8_t>(story[i]), 0x07);
  Say(25, "probe ready");
  SetCursorShape(0, 16);  // the block, as in play
  MoveCursor(3, 7);
}

void ProbeBody() {
  SetBreakCheck(false);
  DrawTestScreen();
  for (;;) {
    const std::uint8_t ch = ReadKeyChar();
    std::string shown = "key " + std::to_string(ch);
    if (ch == 0) shown += " " + std::to_string(ReadKeyChar());
    const int column = CursorColumn(), row = CursorRow();
    Say(20, shown);
    MoveCursor(column, row);
    switch (ch) {
      case 'q':
        AddExitMessage("probe says goodbye");
        return;
      case 'h':
        AddExitMessage("probe halted");
        Halt(7);
      case 'a':
        std::abort();
      case 'e':  // the game's own end: the screen blanked, then the halt
        SetTextMode(3);
        Halt(0);
      case 'f':  // the 40-column mode
        SetTextMode(1);
        Put(1, 1, 'L', 0x1E);
        Put(40, 25, 'R', 0x1E);
        Say(12, "forty");
        MoveCursor(5, 3);
        break;
      case 'i':
        SetCursorShape(16, 0);
        break;
      case 'b':
        SetCursorShape(0, 16);
        MoveCursor(10, 5);
        break;
      case 's':
        Say(21, "sleeping");
        DelayMs(4000);
        Say(21, "slept");
        break;
      case 'x':  // one cell changes, as a right letter does in play
        Put(30, 10, 0x99, 0x0A);
        break;
      default:
        break;
    }
  }
}

int Probe() {
  return RunWithExitChain(ProbeBody);
}

}  // namespace

int main() {
  return RunOnHost(TerminalHost(), Probe);
}
