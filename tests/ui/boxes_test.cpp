// Frames, boxes and the information lines, cell by cell.
#include "ui/boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/crt.h"
#include "support/headless.h"

namespace {

// Each test starts on a fresh field of dots with foreground 14 on background 0. The drawing
// routines change the global TextAttribute, so the expected attributes depend on what SetUp
// leaves. The screen member is constructed before SetUp runs, so the console calls there already
// have it.
class BoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTextMode(3);
    // Something under every frame, so that what a routine leaves alone can be seen.
    for (int row = 1; row <= 25; ++row) {
      // Row 25 gets 79 dots, because a character in the bottom right cell would move the cursor on
      // and scroll the field up.
      MoveCursor(1, row);
      ConsoleWrite(std::string(row == 25 ? 79 : 80, '.'));
    }
    SetForeground(14);
    SetBackground(0);
  }
  HeadlessScreen screen;
};

TEST_F(BoxesTest, DrawBoxBlanksItsInsideAndKeepsTheCallersForeground) {
  DrawBox(2, 23, 16, 25, 1);
  EXPECT_EQ(ScreenRow(23, 1, 17), ".\xDA" + std::string(13, '\xC4') + "\xBF.");
  EXPECT_EQ(ScreenRow(24, 1, 17), ".\xB3" + std::string(13, ' ') + "\xB3.");
  EXPECT_EQ(ScreenRow(25, 2, 16), "\xC0" + std::string(13, '\xC4') + "\xD9");
  // 0x1E is background 1 in the high half and SetUp's foreground 14 in the low half.
  EXPECT_EQ(CellAttribute(9, 24), 0x1E);
  EXPECT_EQ(TextAttribute, 0x1E);  // the background stays set
}

TEST_F(BoxesTest, NarrowAndFlatBoxes) {
  DrawBox(10, 5, 11, 7, 0);  // no inner columns
  EXPECT_EQ(ScreenRow(5, 10, 11), "\xDA\xBF");
  EXPECT_EQ(ScreenRow(6, 10, 11), "\xB3\xB3");
  EXPECT_EQ(ScreenRow(7, 10, 11), "\xC0\xD9");
  DrawBox(20, 9, 24, 10, 0);  // no inner rows
  EXPECT_EQ(ScreenRow(9, 20, 24), "\xDA\xC4\xC4\xC4\xBF");
  EXPECT_EQ(ScreenRow(10, 20, 24), "\xC0\xC4\xC4\xC4\xD9");
  DrawBox(30, 12, 33, 12, 0);  // the bottom row is written over the top row
  EXPECT_EQ(ScreenRow(12, 30, 33), "\xC0\xC4\xC4\xD9");
}

TEST_F(BoxesTest, FramesLeaveTheirInsideAndEraseFrameTakesExactlyTheFrame) {
  DrawDoubleFrame(29, 1, 50, 3, 14);
  EXPECT_EQ(ScreenRow(1, 29, 50), "\xC9" + std::string(20, '\xCD') + "\xBB");
  EXPECT_EQ(ScreenRow(2, 28, 51), ".\xBA" + std::string(20, '.') + "\xBA.");
  EXPECT_EQ(ScreenRow(3, 29, 50), "\xC8" + std::string(20, '\xCD') + "\xBC");
  // Background 14 is taken mod 8, giving 6, and the foreground stays 14, hence 0x6E.
  EXPECT_EQ(TextAttribute, 0x6E);

  SetForeground(14);
  DrawFrame(10, 6, 70, 8, 0);
  EXPECT_EQ(ScreenRow(7, 10, 12), "\xB3..");
  EXPECT_EQ(CellAttribute(10, 6), 0x0E);
  EXPECT_EQ(TextAttribute, 0x0F);  // DrawFrame ends in white

  EraseFrame(10, 6, 70, 8, 0);
  EXPECT_EQ(ScreenRow(6, 9, 71), "." + std::string(61, ' ') + ".");
  // Columns 10 to 70 are 61 cells; the middle row loses just its two ends, and the 59 dots between
  // them survive.
  EXPECT_EQ(ScreenRow(7, 9, 71), ". " + std::string(59, '.') + " .");
  EXPECT_EQ(ScreenRow(8, 9, 71), "." + std::string(61, ' ') + ".");
}

TEST_F(BoxesTest, InfoLineEndsItsLabelAtColumn59) {
  ShowInfoLine(7, "LABEL", "value");
  // 60 - (5 + 5 + 2) = 48: value at 48..52, " :" at 53..54, label at 55..59.
  EXPECT_EQ(ScreenRow(7, 1, 80),
            "." + std::string(46, ' ') + "value :LABEL" + std::string(20, ' ') + ".");
  EXPECT_EQ(CellAttribute(48, 7), 0x0F);
  EXPECT_EQ(CellAttribute(53, 7), 0x0E);
  EXPECT_EQ(CellAttribute(59, 7), 0x0E);
  EXPECT_EQ(TextAttribute & 0x0F, 14);

  ShowInfoLine(11, "AB", "");  // an empty value still has its blank and colon
  // With no value the text starts at 60 - (2 + 0 + 2) = 56: blank, colon at 57, label at 58..59.
  EXPECT_EQ(ScreenRow(11, 56, 60), " :AB ");
}

TEST_F(BoxesTest, BlinkLineTouchesOnlyColumns11To69) {
  MoveCursor(1, 15);
  SetForeground(10);
  SetBackground(1);
  ConsoleWrite(std::string(80, 'x'));
  BlinkLine(15, true);
  EXPECT_EQ(CellAttribute(10, 15), 0x1A);
  // Blinking is bit 7 of the attribute: 0x1A | 0x80 = 0x9A. The colour bits stay, so clearing it
  // restores 0x1A.
  EXPECT_EQ(CellAttribute(11, 15), 0x9A);
  EXPECT_EQ(CellAttribute(69, 15), 0x9A);
  EXPECT_EQ(CellAttribute(70, 15), 0x1A);
  EXPECT_EQ(CellChar(40, 15), 'x');
  BlinkLine(15, false);
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(CellAttribute(c, 15), 0x1A) << c;
}

TEST_F(BoxesTest, ShowCentredStartsAt39LessHalfTheLength) {
  ShowCentred(15, 1, 12, "abcd");
  EXPECT_EQ(ScreenRow(12, 36, 42), ".abcd..");
  EXPECT_EQ(CellAttribute(37, 12), 0x1F);
  ShowCentred(15, 0, 13, "abcde");
  // Half of 5 rounds down to 2, so five letters start at 39 - 2 = 37, the same column as four.
  EXPECT_EQ(CellChar(37, 13), 'a');
}

}  // namespace
