#include "ui/number_strip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/crt.h"
#include "support/headless.h"
#include "ui/visual_order.h"

namespace {

constexpr std::uint8_t kHighlight = 0x70;  // black on white (a background takes colour mod 8)
constexpr std::uint8_t kEnabled = 0x0F;    // white on black
constexpr std::uint8_t kGrey = 0x08;       // dark grey on black
constexpr std::uint8_t kFrame = 0x07;      // light grey on black

// Fills the three rows of the strip with marks in other colours, so every cell the strip leaves
// alone shows.
void FillRows(int row) {
  SetForeground(12);
  SetBackground(2);
  for (int r = row - 1; r <= row + 1; ++r) {
    MoveCursor(1, r);
    ConsoleWrite(std::string(80, 'x'));
  }
  SetForeground(15);  // the settings screen's colours
  SetBackground(0);
}

NumberSet SetOf(std::initializer_list<int> members) {
  NumberSet set;
  for (int k : members) set.Add(k);
  return set;
}

// The three cells of number k, first number at columns 33-35.
void ExpectCell(int row, int k, int first, std::uint8_t attribute) {
  const int column = 33 - 4 * (k - first);
  EXPECT_EQ(ScreenRow(row, column, column + 2), " " + std::to_string(k) + " ") << "number " << k;
  for (int c = column; c <= column + 2; ++c) {
    EXPECT_EQ(CellAttribute(c, row), attribute) << "number " << k << " column " << c;
  }
}

TEST(NumberStrip, GuessesStripLayout) {
  HeadlessScreen screen;
  FillRows(19);
  const std::string label = Heb("מספר הניחושים בכל אות");
  DrawNumberStrip(19, label, 3, 1, 5, SetOf({2, 5}));

  EXPECT_EQ(ScreenRowUtf8(18, 16, 36), "╔═══╦═══╦═══╦═══╦═══╗");
  EXPECT_EQ(ScreenRowUtf8(19, 16, 36), "║ 5 ║ 4 ║ 3 ║ 2 ║ 1 ║");
  EXPECT_EQ(ScreenRowUtf8(20, 16, 36), "╚═══╩═══╩═══╩═══╩═══╝");
  for (int c : {16, 20, 24, 28, 32, 36}) EXPECT_EQ(CellAttribute(c, 19), kFrame) << c;
  EXPECT_EQ(CellAttribute(16, 18), kFrame);
  // The frame rows are written only where the frame stands.
  EXPECT_EQ(ScreenRow(18, 1, 15), std::string(15, 'x'));
  EXPECT_EQ(ScreenRow(20, 37, 80), std::string(44, 'x'));

  // The middle row is blanked from column 2 to 79 around the strip and its label.
  EXPECT_EQ(ScreenRow(19, 1, 1), "x");
  EXPECT_EQ(ScreenRow(19, 2, 15), std::string(14, ' '));
  EXPECT_EQ(ScreenRow(19, 37, 37), " ");
  EXPECT_EQ(ScreenRow(19, 38, 38 + static_cast<int>(label.size())), ":" + label);
  EXPECT_EQ(CellAttribute(38, 19) & 0x0F, 14);
  EXPECT_EQ(ScreenRow(19, 39 + static_cast<int>(label.size()), 79),
            std::string(41 - label.size(), ' '));
  EXPECT_EQ(ScreenRow(19, 80, 80), "x");
  EXPECT_EQ(ReadingUtf8(ScreenRow(19, 38, 38 + static_cast<int>(label.size()))),
            "מספר הניחושים בכל אות:");

  EXPECT_EQ(TextAttribute, kEnabled);
}

TEST(NumberStrip, CellColours) {
  struct Case {
    const char* name;
    int current;
    NumberSet disabled;
    std::vector<std::uint8_t> expected;  // attributes of numbers 1 to 5
  };
  const Case cases[] = {
      {"none chosen", 0, SetOf({4}), {kEnabled, kEnabled, kEnabled, kGrey, kEnabled}},
      {"outside the range", 6, SetOf({}), {kEnabled, kEnabled, kEnabled, kEnabled, kEnabled}},
      {"current and disabled", 2, SetOf({2, 3}), {kEnabled, kHighlight, kGrey, kEnabled, kEnabled}},
      {"last number", 5, SetOf({1}), {kGrey, kEnabled, kEnabled, kEnabled, kHighlight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen screen;
    DrawNumberStrip(19, "L", c.current, 1, 5, c.disabled);
    for (int k = 1; k <= 5; ++k) ExpectCell(19, k, 1, c.expected[static_cast<std::size_t>(k - 1)]);
  }
}

TEST(NumberStrip, RedrawLeavesNoTraceOfThePreviousHighlight) {
  HeadlessScreen screen;
  DrawNumberStrip(19, "L", 1, 1, 5, SetOf({}));
  DrawNumberStrip(19, "L", 4, 1, 5, SetOf({}));
  for (int k = 1; k <= 5; ++k) ExpectCell(19, k, 1, k == 4 ? kHighlight : kEnabled);
}

TEST(NumberStrip, RangeWidths) {
  struct Case {
    int first, last;
    int left_edge;   // the strip always ends at column 36
    int shown_last;  // the highest number drawn
  };
  const Case cases[] = {
      {7, 7, 32, 7},  // one cell, five columns wide
      {0, 2, 24, 2},
      {1, 9, 4, 8},  // eight cells fill the row left of the label; the ninth would not fit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << ".." << c.last);
    HeadlessScreen screen;
    FillRows(10);
    DrawNumberStrip(10, "L", c.first, c.first, c.last, SetOf({}));
    EXPECT_EQ(CellChar(c.left_edge, 9), 0xC9);
    EXPECT_EQ(CellChar(36, 9), 0xBB);
    EXPECT_EQ(CellChar(c.left_edge, 11), 0xC8);
    EXPECT_EQ(CellChar(36, 11), 0xBC);
    EXPECT_EQ(CellChar(c.left_edge - 1, 9), 'x');
    ExpectCell(10, c.first, c.first, kHighlight);
    ExpectCell(10, c.shown_last, c.first, c.shown_last == c.first ? kHighlight : kEnabled);
  }
}

}  // namespace
