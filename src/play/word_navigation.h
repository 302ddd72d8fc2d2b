// The play cursor's place on the board and its moves between hidden letters. Reading order runs
// right to left within a line and down the lines, so the Left arrow moves forward and the Right
// arrow backward. The searches look at MaskedLines only.
#pragma once

#include <cstdint>

// The cursor's board position (line, column in stored order). Both 0 once no hidden letter is left.
extern std::int16_t CursorLine;
extern std::int16_t CursorCol;

// True when (line, column) is on the board and still holds HiddenMark; false off the board.
bool IsHiddenAt(int line, int column);

// Within the cursor's line: the nearest hidden column at or left of CursorCol, or 0.
std::int16_t SeekHiddenLeft();
// Within the cursor's line: the nearest hidden column at or right of CursorCol, or 0.
std::int16_t SeekHiddenRight();
// The first line from the cursor's line upward with a hidden letter, or 0. Sets CursorCol to that
// line's hidden letter nearest the cursor's column (a tie goes right); CursorLine is left as it
// was.
std::int16_t FindHiddenUp();
// The same, from the cursor's line downward.
std::int16_t FindHiddenDown();
// The first hidden position in reading order from (line, column), itself included; both 0 if none.
void NextHiddenForward(std::int16_t& line, std::int16_t& column);
// The first hidden position in reverse reading order from (line, column), itself included.
void NextHiddenBackward(std::int16_t& line, std::int16_t& column);

// Called by PlayPassage when a passage starts: the first hidden letter in reading order.
void StartCursor();
// Called by PlayPassage for KeyUp, KeyDown, KeyLeft and KeyRight; other keys do nothing.
void MoveCursorByKey(std::uint8_t key);
// Called by PlayPassage once the letter under the cursor is found or filled in.
void AdvanceCursor();
