/*
 * Checks how the play screen is laid out by setting the global game state, calling one drawing
 * function and reading the cells back. Boards come from SetBoard, where capitals are shown letters
 * and small ones hidden. Screen columns and rows count from 1, while positions in a string read
 * back from a row count from 0, hence the small offsets in the expectations. The cases lean on
 * uneven widths, empty input and boards wider than the screen, where centring and clipping can go
 * wrong by one.
 */
#include "play/play_screen.h"

#include <gtest/gtest.h>

#include "play_fixture.h"
#include "stories/story_index.h"

namespace {

using PlayScreenTest = PlayTest;

std::string Repeat(char c, std::size_t n) {
  return std::string(n, c);
}

TEST_F(PlayScreenTest, PassageBlockIsCentredOnTheFortyColumns) {
  struct Case {
    std::size_t width;
    int right_edge;
    int first_column;
  };
  // The first column is (40 - width) / 2 + 1, rounded down, and RightEdge is one past the last
  // column. Width 25 gives 15 / 2 = 7, so it starts at 8, ends at 32 and has RightEdge 33; the odd
  // blank falls on the right.
  const Case cases[] = {{40, 41, 1}, {38, 40, 2}, {25, 33, 8}, {1, 21, 20}};
  for (const Case& c : cases) {
    SetBoard({Repeat('A', c.width), Repeat('b', c.width)});
    DrawPlayScreen();
    EXPECT_EQ(RightEdge, c.right_edge) << c.width;
    for (int row : {3, 5}) {
      const std::string line = ScreenRow(row);
      EXPECT_EQ(line.find_first_not_of(' '), static_cast<std::size_t>(c.first_column - 1))
          << c.width;
      // Width 25 from column 8 ends at column 32, which is index 31 = 8 + 25 - 2.
      EXPECT_EQ(line.find_last_not_of(' '),
                static_cast<std::size_t>(c.first_column + static_cast<int>(c.width) - 2))
          << c.width;
      EXPECT_EQ(CellAttribute(c.first_column, row), 7);
    }
    EXPECT_EQ(CellChar(c.first_column, 3), Letter('A'));
    EXPECT_EQ(CellChar(c.first_column, 5), HiddenMark);
    EXPECT_EQ(ScreenRow(4), Repeat(' ', 40)) << "rows between lines stay blank";
    EXPECT_EQ(BoardScreenColumn(1), c.first_column);
    EXPECT_EQ(BoardScreenRow(10), 21);
  }
}

TEST_F(PlayScreenTest, TitleIsCentredInYellow) {
  struct Case {
    std::size_t length;
    int first_column;
  };
  // Unlike the board, a title has its odd blank on the left: 39 letters start at column 2 and end
  // at 40. Ten letters leave 30 blanks, 15 on each side.
  const Case cases[] = {{40, 1}, {39, 2}, {10, 16}, {0, 21}};
  for (const Case& c : cases) {
    SelectedPassage = 4;
    PassageTitles[4] = Repeat('T', c.length);
    SetBoard({"AB"});
    DrawPlayScreen();
    EXPECT_EQ(ScreenRow(1),
              Repeat(' ', static_cast<std::size_t>(c.first_column - 1)) + Repeat('T', c.length) +
                  Repeat(' ', 40 - c.length - static_cast<std::size_t>(c.first_column - 1)));
    if (c.length > 0) {
      EXPECT_EQ(CellAttribute(c.first_column, 1), 14);
    }
  }
  // The titles are global, so the test's own one is taken out again.
  PassageTitles[4] = "";
}

TEST_F(PlayScreenTest, BlankCompletionShowsHiddenPlacesAsBlanks) {
  struct Case {
    std::int16_t completion;
    std::uint8_t shown;
  };
  const Case cases[] = {{AllLetters, HiddenMark}, {AllLettersBlank, ' '}};
  for (const Case& c : cases) {
    SelectedCompletion = c.completion;
    SetBoard({"ab. c"});
    DrawPlayScreen();
    const int first = BoardScreenColumn(1);
    EXPECT_EQ(ScreenRow(3, first, first + 4),
              std::string({static_cast<char>(c.shown), static_cast<char>(c.shown), '.', ' ',
                           static_cast<char>(c.shown)}));
    // Only the drawing swaps the mark for a blank; the board must keep it, since that is what
    // tells a hidden letter from a real space.
    EXPECT_EQ(MaskedLines[1].Byte1(1), HiddenMark) << "the board keeps its marks";
  }
}

TEST_F(PlayScreenTest, WrongBoxCentresItsLettersInTheirColours) {
  struct Case {
    std::int16_t count;
    int first_column;
  };
  // Letters stand two columns apart around column 9, the middle of 3 to 15: two take 8 and 10,
  // five take 5, 7, 9, 11 and 13.
  const Case cases[] = {{0, 9}, {1, 9}, {2, 8}, {3, 7}, {4, 6}, {5, 5}};
  const std::uint8_t typed[] = {0, Letter('T'), Letter('C'), Letter('D'), Letter('S'), Letter('V')};
  for (const Case& c : cases) {
    ClearScreen();
    WrongCount = c.count;
    // All five places are filled whatever the count, so drawing a letter beyond WrongCount would
    // show.
    for (int i = 1; i <= 5; ++i) WrongLetters[i] = typed[i];
    DrawWrongBox();
    EXPECT_EQ(CellChar(2, 23), 0xDA);
    EXPECT_EQ(CellChar(16, 25), 0xD9);
    std::string inside = Repeat(' ', 13);  // columns 3 to 15
    for (int i = 1; i <= c.count; ++i) {
      const int column = c.first_column + 2 * (i - 1);
      inside[static_cast<std::size_t>(column - 3)] = static_cast<char>(typed[i]);
      EXPECT_EQ(CellAttribute(column, 24), GuessColours[i]) << c.count << " letter " << i;
    }
    EXPECT_EQ(ScreenRow(24, 3, 15), inside) << c.count;
    EXPECT_EQ(CellAttribute(3, 24) >> 4, 0) << "black inside";
  }
}

TEST_F(PlayScreenTest, ScoreRoundsHalfUpOnItsDecimalDigits) {
  struct Case {
    std::int16_t score;
    std::int16_t max;
    std::string_view number;
  };
  // Halves go up: 1/16 is 6.25 and shows 6.3, and 247/2000 is 12.35, which has no exact binary
  // form, yet must show 12.4. 1/2000 is 0.05 and gives 0.1, while 1/2001 falls just below and
  // gives 0.0.
  const Case cases[] = {
      {0, 12, "   0.0"},     {1, 16, "   6.3"},  {2, 3, "  66.7"},    {1, 3, "  33.3"},
      {247, 2000, "  12.4"}, {12, 12, " 100.0"}, {1, 2000, "   0.1"}, {1, 2001, "   0.0"},
      {0, 0, " 100.0"},  // nothing was hidden: complete at once
  };
  // " ניקוד:  " as the screen stores it.
  const std::string label = {' ', ' ', ':', '\x83', '\x85', '\x97', '\x89', '\x90', ' '};
  for (const Case& c : cases) {
    Score = c.score;
    MaxScore = c.max;
    EXPECT_EQ(ScoreLine(), std::string(c.number) + label) << c.score << "/" << c.max;
    ClearScreen();
    ShowScore();
    // Six characters of number and nine of label fill columns 24 to 38 exactly; the cells on
    // either side must stay untouched.
    EXPECT_EQ(ScreenRow(24, 24, 38), std::string(c.number) + label);
    EXPECT_EQ(CellChar(23, 24), ' ');
    EXPECT_EQ(CellChar(39, 24), ' ');
    EXPECT_EQ(CellAttribute(30, 24), 15);
  }
}

TEST_F(PlayScreenTest, WideBoardIsClippedToTheScreen) {
  // 50 columns: the block would run from column -4 to 45.
  const std::string wide = "abcde" + Repeat('A', 40) + "fghij";
  // SetBoard pads this line with 40 blanks, so its letters take columns 41 to 50. Board column c
  // stands at screen column c - 5, which leaves 41 to 45 on view at 36 to 40.
  SetBoard({wide, "TCDSVUZJYH"});  // the second line ends off the right side
  DrawPlayScreen();
  EXPECT_EQ(RightEdge, 46);
  EXPECT_EQ(BoardScreenColumn(1), -4);
  EXPECT_EQ(ScreenRow(3), Repeat(static_cast<char>(Letter('A')), 40));
  EXPECT_EQ(ScreenRow(4), Repeat(' ', 40)) << "nothing wraps onto the next row";
  EXPECT_EQ(ScreenRow(5), Repeat(' ', 35) + "\x80\x81\x82\x83\x84");
  const std::string before = ScreenRow(3);
  WriteBoardLetter(1, 2, 'x', 15);   // off the left side
  // Column 47 would land on screen column 42, which in linear screen memory is the second cell of
  // row 4.
  WriteBoardLetter(1, 47, 'x', 15);  // off the right side
  EXPECT_EQ(ScreenRow(3), before);
  EXPECT_EQ(ScreenRow(4), Repeat(' ', 40));
  struct Case {
    int column;
    int screen_column;
  };
  // The cursor is held within columns 1 to 40: column 5 would be at 0 and goes to 1, column 46
  // would be at 41 and goes to 40.
  const Case cases[] = {{1, 1}, {5, 1}, {6, 1}, {7, 2}, {45, 40}, {46, 40}, {50, 40}};
  for (const Case& c : cases) {
    MoveCursorToBoardCell(1, c.column);
    EXPECT_EQ(CursorColumn(), c.screen_column) << c.column;
    EXPECT_EQ(CursorRow(), 3);
  }
}

}  // namespace
