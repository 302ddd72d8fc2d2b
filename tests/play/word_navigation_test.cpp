#include <gtest/gtest.h>

#include "play_fixture.h"

namespace {

using NavigationTest = PlayTest;

struct Position {
  int line;
  int col;
  friend bool operator==(const Position&, const Position&) = default;
};

void PrintTo(const Position& p, std::ostream* os) {
  *os << "(" << p.line << "," << p.col << ")";
}

Position Cursor() {
  return {CursorLine, CursorCol};
}

TEST_F(NavigationTest, StartsOnTheFirstHiddenLetterInReadingOrder) {
  struct Case {
    std::initializer_list<std::string_view> board;
    Position start;
  };
  const Case cases[] = {
      {{"aBcD"}, {1, 3}},                  // the rightmost hidden letter of line 1
      {{"ABCD", "ABCD", "aBcD"}, {3, 3}},  // lines without one are passed over
      {{"ABCD", "ABCd"}, {2, 4}},          // column W itself
      {{"ABCD"}, {0, 0}},                  // nothing hidden
  };
  for (const Case& c : cases) {
    SetBoard(c.board);
    StartCursor();
    EXPECT_EQ(Cursor(), c.start) << *c.board.begin();
  }
}

// The board of the key cases, columns 1 to 15 in stored order (column 1 leftmost):
//   line 1: hidden at 3 and 12
//   line 2: nothing hidden
//   line 3: hidden at 7 and 13
//   line 4: hidden at 8 and 13
//   line 5: hidden at 1 and 15
TEST_F(NavigationTest, ArrowKeysMoveBetweenHiddenLetters) {
  SetBoard({
      "ABcDEFGHIJKlMNO",
      "ABCDEFGHIJKLMNO",
      "ABCDEFgHIJKLmNO",
      "ABCDEFGhIJKLmNO",
      "aBCDEFGHIJKLMNo",
  });
  struct Case {
    Position from;
    std::uint8_t key;
    Position to;
  };
  const Case cases[] = {
      {{1, 12}, KeyLeft, {1, 3}},    // forward in reading order along the line
      {{1, 3}, KeyLeft, {3, 13}},    // from the line's last to the next line that has one
      {{5, 1}, KeyLeft, {5, 1}},     // the passage's last hidden letter is an end
      {{1, 3}, KeyRight, {1, 12}},   // backward along the line
      {{1, 12}, KeyRight, {1, 12}},  // the first hidden letter is an end
      {{3, 13}, KeyRight, {1, 3}},   // to the leftmost hidden letter of the line above that has one
      {{5, 15}, KeyRight, {4, 8}},   // column W: straight to the line above
      {{1, 3}, KeyUp, {1, 3}},       // line 1
      {{5, 1}, KeyDown, {5, 1}},     // the last line
      {{1, 12}, KeyDown, {3, 13}},   // an empty line is passed over; nearest column
      {{4, 13}, KeyUp, {3, 13}},     // the same column is kept
      {{5, 1}, KeyUp, {4, 8}},      {{3, 7}, KeyDown, {4, 8}},
      {{4, 8}, KeyDown, {5, 15}},  // 1 and 15 are both 7 away: the right one
  };
  for (const Case& c : cases) {
    CursorLine = static_cast<std::int16_t>(c.from.line);
    CursorCol = static_cast<std::int16_t>(c.from.col);
    MoveCursorByKey(c.key);
    EXPECT_EQ(Cursor(), c.to) << "from (" << c.from.line << "," << c.from.col << ") key "
                              << int{c.key};
  }
}

TEST_F(NavigationTest, UpAndDownTakeTheNearestColumnAndATieGoesRight) {
  struct Case {
    std::string_view above;  // columns 1..15
    int expected_col;
  };
  const Case cases[] = {
      {"ABCDEFgHIJKLmNO", 13},  // 7 and 13 from column 10: equal, the right one
      {"ABCDEFGhIJKLmNO", 8},   // 8 is nearer than 13
      {"ABCDEFGHIjKLmNO", 10},  // the cursor's own column
      {"aBCDEFGHIJKLMNO", 1},   // only one to the left
  };
  for (const Case& c : cases) {
    SetBoard({c.above, "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO"});
    MaskedLines[4].SetByte1(10, HiddenMark);
    CursorLine = 4;
    CursorCol = 10;
    MoveCursorByKey(KeyUp);
    EXPECT_EQ(Cursor(), (Position{1, c.expected_col})) << c.above;
    MoveCursorByKey(KeyDown);
    EXPECT_EQ(Cursor(), (Position{4, 10})) << c.above;
  }
}

TEST_F(NavigationTest, AdvanceGoesOnInReadingOrderThenBack) {
  SetBoard({"aBcD", "ABCD", "AbCd"});
  struct Case {
    Position found;  // the letter just revealed
    Position next;
  };
  const Case cases[] = {
      {{1, 3}, {1, 1}},  // along the line
      {{1, 1}, {3, 4}},  // the line's last: on to the next line that has one
      {{3, 2}, {3, 4}},  // the passage's last while earlier ones are left: back to the nearest
  };
  for (const Case& c : cases) {
    MaskedLines[c.found.line].SetByte1(c.found.col, 'x');
    CursorLine = static_cast<std::int16_t>(c.found.line);
    CursorCol = static_cast<std::int16_t>(c.found.col);
    AdvanceCursor();
    EXPECT_EQ(Cursor(), c.next);
  }
  MaskedLines[3].SetByte1(4, 'x');
  CursorLine = 3;
  CursorCol = 4;
  AdvanceCursor();
  EXPECT_EQ(Cursor(), (Position{0, 0})) << "nothing left";
}

TEST_F(NavigationTest, SearchesStayOnTheBoard) {
  SetBoard({"ABcD"});
  struct Case {
    Position at;
    bool hidden;
  };
  const Case cases[] = {{{1, 3}, true},  {{1, 0}, false}, {{1, 5}, false},
                        {{0, 3}, false}, {{2, 3}, false}, {{1, 61}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsHiddenAt(c.at.line, c.at.col), c.hidden) << c.at.line << "," << c.at.col;
  }
}

}  // namespace
