// The screen unit as the game relies on it: writing, wrapping and scrolling, colours, clearing,
// cell attributes and the key queue of extended keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/crt.h"
#include "platform/pc_speaker.h"
#include "support/headless.h"

namespace {

// GoogleTest builds a fresh fixture for each test, so each gets its own HeadlessScreen. The tests
// then act through free functions and the global TextAttribute, and read the result back cell by
// cell.
class ScreenUnitTest : public ::testing::Test {
 protected:
  HeadlessScreen screen;
};

TEST_F(ScreenUnitTest, ControlBytesMoveTheCursorOrShowGlyphs) {
  struct Case {
    const char* name;
    std::string text;
    int start_column, start_row;
    int column, row;       // cursor afterwards
    std::string row_text;  // columns 1..6 of the start row afterwards
  };
  // Literals are split after some escapes because a hex escape takes in every hex digit that
  // follows: "\x07b" would be the single character 0x7B, not a bell and a letter.
  const Case cases[] = {
      {"plain", "abc", 1, 1, 4, 1, "abc   "},
      {"bell does not move",
       "a\x07"
       "b",
       1, 1, 3, 1, "ab    "},
      {"backspace moves left",
       "ab\x08"
       "c",
       1, 1, 3, 1, "ac    "},
      {"backspace stops at column 1", "\x08\x08x", 1, 1, 2, 1, "x     "},
      {"line feed keeps the column", "ab\x0A", 1, 1, 3, 2, "ab    "},
      {"carriage return goes to column 1",
       "abc\x0D"
       "d",
       1, 1, 2, 1, "dbc   "},
      {"line end", "ab\x0D\x0A", 1, 1, 1, 2, "ab    "},
      {"other control bytes are glyphs", std::string("\x16\x1B\x01", 3), 1, 1, 4, 1,
       std::string("\x16\x1B\x01   ", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the mode blanks the screen, so each case's row text holds only what that case wrote.
    SetTextMode(3);
    MoveCursor(c.start_column, c.start_row);
    ConsoleWrite(c.text);
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), c.row);
    EXPECT_EQ(ScreenRow(c.start_row, 1, 6), c.row_text);
  }
}

TEST_F(ScreenUnitTest, WritingPastTheLastColumnWrapsInBothModes) {
  for (int mode : {1, 3}) {
    SetTextMode(mode);
    const int columns = ScreenColumns();
    EXPECT_EQ(columns, mode == 1 ? 40 : 80);
    // Starting one column short of the edge puts x and y in the last two cells and z in column 1
    // of the next row, which leaves the cursor in column 2.
    MoveCursor(columns - 1, 3);
    ConsoleWrite("xyz");
    EXPECT_EQ(CellChar(columns - 1, 3), 'x');
    EXPECT_EQ(CellChar(columns, 3), 'y');
    EXPECT_EQ(CellChar(1, 4), 'z');
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 4);
  }
}

TEST_F(ScreenUnitTest, MovingDownFromTheLastRowScrollsWithABlankRowInTheCurrentColours) {
  SetTextMode(3);
  MoveCursor(1, 1);
  ConsoleWrite("top");
  MoveCursor(1, 25);
  ConsoleWrite("bottom");
  // Set after both words are written, so only the row scrolled in can show it: background 1 in the
  // high nibble over foreground 7 gives 0x17.
  SetBackground(1);
  ConsoleWrite("\x0D\x0A");
  EXPECT_EQ(CursorRow(), 25);
  EXPECT_EQ(ScreenRow(24, 1, 6), "bottom");
  EXPECT_EQ(ScreenRow(1, 1, 3), "   ");  // "top" scrolled away
  EXPECT_EQ(CellChar(1, 25), ' ');
  EXPECT_EQ(CellAttribute(1, 25), 0x17);
  // Writing the very last cell scrolls too.
  MoveCursor(80, 25);
  ConsoleWrite("!");
  EXPECT_EQ(CellChar(80, 24), '!');
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 25);
}

TEST_F(ScreenUnitTest, ColoursAndBlinkBits) {
  struct Case {
    const char* name;
    int foreground, background;
    std::uint8_t attribute;
  };
  // The foreground fills bits 0-3 and its blink goes to bit 7; the background keeps three bits, in
  // 4-6. So 14 becomes 6, or 0x60, and 31 on 4 is 0x80 + 0x40 + 0x0F = 0xCF.
  const Case cases[] = {
      {"white on black", 15, 0, 0x0F},
      {"black on yellow shows brown", 0, 14, 0x60},
      {"background 15 shows light grey", 15, 15, 0x7F},
      {"blinking white", 0x8F, 1, 0x9F},
      {"16 is blinking black", 16, 0, 0x80},
      {"31 is blinking white", 31, 4, 0xCF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextAttribute = 7;
    SetForeground(c.foreground);
    SetBackground(c.background);
    EXPECT_EQ(TextAttribute, c.attribute);
  }
  // A later foreground below 16 clears the blink; a background keeps it.
  SetForeground(0x8F);
  SetBackground(2);
  EXPECT_EQ(TextAttribute, 0xAF);
  SetForeground(3);
  EXPECT_EQ(TextAttribute, 0x23);
}

TEST_F(ScreenUnitTest, ModesClearingAndCellAttributes) {
  SetForeground(14);
  SetBackground(1);
  SetTextMode(1);
  EXPECT_EQ(CurrentTextMode(), 1);
  EXPECT_EQ(CellAttribute(40, 25), 7);  // the mode blanks in attribute 7...
  EXPECT_EQ(TextAttribute, 0x1E);       // ...and keeps TextAttribute
  ClearScreen();
  EXPECT_EQ(CellAttribute(1, 1), 0x1E);
  EXPECT_EQ(CellAttribute(40, 25), 0x1E);

  SetTextMode(3);
  MoveCursor(5, 2);
  ConsoleWrite("abcdef");
  MoveCursor(7, 2);
  // The attribute goes from 0x1E to 0x0E, and the cells cleared from column 7 on take it, as
  // column 8 shows below.
  SetBackground(0);
  ClearToLineEnd();
  EXPECT_EQ(ScreenRow(2, 5, 10), "ab    ");
  EXPECT_EQ(CursorColumn(), 7);

  // The arguments are a count, a row and a first column: three cells from column 5, so 5 to 7
  // change while 4 and 8 keep their attributes. The characters stay.
  SetCellAttribute(3, 2, 5, 0x78);
  EXPECT_EQ(CellAttribute(4, 2), 7);
  EXPECT_EQ(CellAttribute(5, 2), 0x78);
  EXPECT_EQ(CellAttribute(7, 2), 0x78);
  EXPECT_EQ(CellAttribute(8, 2), 0x0E);
  EXPECT_EQ(CellChar(5, 2), 'a');
  MoveCursor(6, 2);
  EXPECT_EQ(AttributeAtCursor(), 0x78);
}

TEST_F(ScreenUnitTest, MovesOutsideTheScreenAreIgnored) {
  SetTextMode(1);
  MoveCursor(10, 10);
  // One bad coordinate rejects the whole move: in {5, 26} the column is valid, yet the cursor
  // stays in column 10. Column 41 is outside because mode 1 has 40.
  for (auto [column, row] : {std::pair{0, 5}, {41, 5}, {5, 0}, {5, 26}, {-3, -3}}) {
    MoveCursor(column, row);
    EXPECT_EQ(CursorColumn(), 10);
    EXPECT_EQ(CursorRow(), 10);
  }
  MoveCursor(40, 25);
  EXPECT_EQ(CursorColumn(), 40);
}

TEST_F(ScreenUnitTest, AnExtendedKeyArrivesAsZeroThenItsScanCode) {
  screen.console().AddKey('a');
  screen.console().AddExtendedKey(0x48);
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(ReadKeyChar(), 'a');
  EXPECT_EQ(ReadKeyChar(), 0);
  EXPECT_TRUE(KeyAvailable());  // the scan code is pending
  EXPECT_EQ(ReadKeyChar(), 0x48);
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(ScreenUnitTest, CursorShapes) {
  SetCursorShape(16, 0);
  EXPECT_FALSE(CursorVisible());
  SetCursorShape(0, 16);
  EXPECT_TRUE(CursorVisible());
  // Hidden again first, so that the visible cursor below can only come from the mode change.
  SetCursorShape(16, 0);
  SetTextMode(3);
  EXPECT_TRUE(CursorVisible());  // a new mode brings the normal cursor back
}

TEST_F(ScreenUnitTest, ToneOnLoadsTheWholeDivisorAndIgnoresLowTones) {
  struct Case {
    int hertz;
    SpeakerState after;  // from a silent speaker at divisor 0
  };
  // The divisors are 1193180 divided by the tone, fraction dropped: 440 gives 2711. At 18 the
  // result would be 66287, too large for 16 bits, so 19 is the lowest tone that sounds.
  const Case cases[] = {
      {440, {2711, true}}, {19, {62798, true}}, {1100, {1084, true}},
      {18, {0, false}},    {0, {0, false}},     {-5, {0, false}},
  };
  for (const Case& c : cases) {
    // Without this a refused tone would leave the previous case's divisor and gate in place.
    ResetSpeaker();
    ToneOn(c.hertz);
    EXPECT_EQ(CurrentSpeakerState(), c.after) << c.hertz;
  }
  ToneOn(440);
  ToneOff();
  EXPECT_FALSE(CurrentSpeakerState().gate);
  ResetSpeaker();
}

}  // namespace
