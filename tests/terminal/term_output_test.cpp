/*
 * Checks how PC screen memory, a character byte and an attribute byte for each cell, becomes what
 * a terminal can draw. The tests go from one colour to one cell, then to the number of its colour
 * pair, the place of the 80 by 25 area in the window and a whole frame. TermCaps carries the
 * terminal's limits through these steps, so the same attribute is expected to give different cells
 * on rich and poor terminals.
 */
#include "host/terminal/term_output.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/blink.h"

namespace {

TEST(TermOutput, PcColoursInTheTerminalsOrder) {
  // The PC order has blue in bit 0 and red in bit 2, while the terminal order has them the other
  // way round. Thus 1 becomes 4, 3 becomes 6, and the brightness bit 8 stays as it is.
  const std::uint8_t expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(TermColour(pc), expected[pc]) << "PC colour " << pc;
}

TEST(TermOutput, CellsOnRichAndPoorTerminals) {
  // The three values are the colours, the colour pairs and whether the terminal can blink by
  // itself.
  const TermCaps rich{256, 65536, true};
  const TermCaps eight{8, 64, true};
  const TermCaps no_blink{256, 65536, false};
  struct Case {
    const char* name;
    std::uint8_t ch, attribute;
    TermCaps caps;
    bool blink_off;
    TermCell expected;
  };
  // The low four attribute bits are the foreground, the next three the background and the top bit
  // is blink. For 0x1E that is 14 on 1, which becomes 11 on 4, or 3 with bold on 4 where only
  // eight colours exist. Grey on grey is drawn there as a blank in black on grey, and white on
  // grey as bold black, so neither needs a pair of 7 on 7. Without terminal blink, a blinking cell
  // turns into a blank while blink_off is true.
  const std::vector<Case> cases = {
      {"alef grey on black", 0x80, 0x07, rich, false, {U'\u05D0', 7, 0, false, false}},
      {"tav", 0x9A, 0x07, rich, false, {U'\u05EA', 7, 0, false, false}},
      {"hidden mark", 0x16, 0x07, rich, false, {U'\u25AC', 7, 0, false, false}},
      {"header mark", 0xFE, 0x07, rich, false, {U'\u25A0', 7, 0, false, false}},
      {"escape byte is a glyph", 0x1B, 0x07, rich, false, {U'\u2190', 7, 0, false, false}},
      {"zero byte is a blank", 0x00, 0x07, rich, false, {U' ', 7, 0, false, false}},
      {"delete byte", 0x7F, 0x07, rich, false, {U'\u2302', 7, 0, false, false}},
      {"double frame corner", 0xC9, 0x1F, rich, false, {U'\u2554', 15, 4, false, false}},
      {"dark grey on grey", 'x', 0x78, rich, false, {U'x', 8, 7, false, false}},
      {"yellow on blue", 'y', 0x1E, rich, false, {U'y', 11, 4, false, false}},
      {"red on cyan", 'r', 0x34, rich, false, {U'r', 1, 6, false, false}},
      {"blinking white", 'b', 0x8F, rich, false, {U'b', 15, 0, false, true}},
      {"eight colours: bright is bold", 'w', 0x0F, eight, false, {U'w', 7, 0, true, false}},
      {"eight colours: yellow is bold brown", 'y', 0x1E, eight, false, {U'y', 3, 4, true, false}},
      {"eight colours: dark grey", 'g', 0x08, eight, false, {U'g', 0, 0, true, false}},
      {"64 pairs: grey on grey blank", 'g', 0x77, eight, false, {U' ', 0, 7, false, false}},
      {"64 pairs: white on grey shows", 'w', 0x7F, eight, false, {U'w', 0, 7, true, false}},
      {"own blink, bright half", 'b', 0x8F, no_blink, false, {U'b', 15, 0, false, false}},
      {"own blink, dark half", 'b', 0xCF, no_blink, true, {U' ', 15, 1, false, false}},
      {"own blink leaves steady cells", 's', 0x4F, no_blink, true, {U's', 15, 1, false, false}},
  };
  for (const Case& c : cases) {
    const TermCell got = RenderCell(c.ch, c.attribute, c.caps, c.blink_off);
    EXPECT_EQ(got, c.expected) << c.name << ": glyph " << static_cast<unsigned>(got.glyph) << " fg "
                               << int{got.foreground} << " bg " << int{got.background} << " bold "
                               << got.bold << " blink " << got.blink;
  }
}

TEST(TermOutput, EachColourCombinationHasItsOwnPairInRange) {
  for (const TermCaps caps : {TermCaps{256, 65536, true}, TermCaps{8, 64, true}}) {
    // pair -> the colours first drawn with it; a pair shared by two combinations would repaint.
    std::vector<int> owner(static_cast<std::size_t>(caps.colour_pairs), -1);
    // Attributes from 128 up only add the blink bit, so these 128 cover the foreground and
    // background combinations.
    for (int attribute = 0; attribute < 128; ++attribute) {
      const TermCell cell = RenderCell('a', static_cast<std::uint8_t>(attribute), caps, false);
      const int pair = PairNumber(cell, caps);
      // Curses keeps pair 0 for the terminal's default colours, so a coloured cell must not use
      // it. With 64 pairs that leaves 63 for 64 combinations of eight colours, which is why one of
      // them has to be given up.
      ASSERT_GT(pair, 0) << "attribute " << attribute;
      ASSERT_LT(pair, caps.colour_pairs) << "attribute " << attribute;
      // Both values are below 16, so each combination gets its own number.
      const int colours = cell.foreground * 16 + cell.background;
      auto& first = owner[static_cast<std::size_t>(pair)];
      if (first < 0) first = colours;
      EXPECT_EQ(first, colours) << "pair " << pair << " attribute " << attribute;
    }
  }
  // A terminal without colours has no pairs to choose from and gets 0.
  EXPECT_EQ(PairNumber(TermCell{}, TermCaps{0, 0, false}), 0);
}

TEST(TermOutput, PlacementInTheTerminal) {
  struct Case {
    int columns, rows;
    Placement expected;
  };
  // Spare space is halved and rounded down: 100 by 35 gives 20 / 2 = 10 and 10 / 2 = 5, and 40
  // rows give 15 / 2 = 7. A window too small in either direction does not fit, and its offsets are
  // 0.
  const std::vector<Case> cases = {
      {80, 25, {true, 0, 0}},   {81, 26, {true, 0, 0}},  {100, 35, {true, 10, 5}},
      {120, 40, {true, 20, 7}}, {79, 25, {false, 0, 0}}, {80, 24, {false, 0, 0}},
      {0, 0, {false, 0, 0}},
  };
  for (const Case& c : cases) {
    const Placement got = PlaceArea(c.columns, c.rows);
    EXPECT_EQ(got.fits, c.expected.fits) << c.columns << "x" << c.rows;
    EXPECT_EQ(got.left, c.expected.left) << c.columns << "x" << c.rows;
    EXPECT_EQ(got.top, c.expected.top) << c.columns << "x" << c.rows;
  }
}

TEST(TermOutput, FortyColumnsStandInTheMiddle) {
  std::uint8_t cells[4000];
  // Fills 2000 cells, enough for 80 by 25. The 40-column view reads only the first 1000 of them.
  for (int i = 0; i < 2000; ++i) {
    cells[2 * i] = static_cast<std::uint8_t>('A' + i % 26);
    cells[2 * i + 1] = 0x1E;
  }
  const TermCaps caps;
  const ScreenView forty{cells, 40, 25, 1, 1, true};
  const TermFrame frame = RenderFrame(forty, caps, false);
  struct Case {
    int area_column, row;  // 0-based
    char32_t glyph;
    std::uint8_t background;
  };
  // Column 20 of row 1 holds cell 40, and 40 % 26 = 14 gives 'O'. Column 59 of row 24 holds cell
  // 999, and 999 % 26 = 11 gives 'L'. Columns 0 to 19 and 60 to 79 are blank on black.
  const std::vector<Case> cases = {
      {19, 0, U' ', 0}, {20, 0, U'A', 4},  {59, 0, U'N', 4}, {60, 0, U' ', 0},
      {20, 1, U'O', 4}, {59, 24, U'L', 4}, {0, 24, U' ', 0}, {79, 24, U' ', 0},
  };
  for (const Case& c : cases) {
    // The frame stays 80 cells wide even for a 40-column screen, hence the fixed row length.
    const TermCell& cell = frame[static_cast<std::size_t>(c.row * 80 + c.area_column)];
    EXPECT_EQ(cell.glyph, c.glyph) << "area column " << c.area_column << " row " << c.row;
    EXPECT_EQ(cell.background, c.background) << "area column " << c.area_column;
  }
  // AreaColumn takes a column counted from 1 and returns one counted from 0, so column 1 of 40
  // lands at 20.
  EXPECT_EQ(AreaColumn(1, 40), 20);
  EXPECT_EQ(AreaColumn(40, 40), 59);
  EXPECT_EQ(AreaColumn(1, 80), 0);
  const ScreenView eighty{cells, 80, 25, 1, 1, true};
  EXPECT_EQ(RenderFrame(eighty, caps, false)[79].glyph, U'B');  // cell 79: 'A' + 79 % 26
  EXPECT_FALSE(AnyBlinking(eighty));
  // Sets the blink bit on the last cell of the 80-column screen.
  cells[2 * 1999 + 1] = 0x87;
  EXPECT_TRUE(AnyBlinking(eighty));
  EXPECT_FALSE(AnyBlinking(forty));  // that cell lies beyond the 40-column screen
}

}  // namespace
