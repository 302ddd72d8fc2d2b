// The 40-column play screen: title, board, wrong-letter box and score line.
#pragma once

#include <cstdint>
#include <string_view>

// The columns of the play screen (the 40-column text mode).
inline constexpr int kPlayColumns = 40;
// The screen column just right of the passage text; DrawPlayScreen sets it for each passage.
inline constexpr std::int16_t kStartRightEdge = 21;
extern std::int16_t RightEdge;
// Colours of the wrong letters in the box, and of revealed letters by their wrong guesses + 1.
extern const std::uint8_t GuessColours[7];  // 1..6

void DrawPlayScreen();
void DrawWrongBox();
void ShowScore();

// The score line for Score and MaxScore: the percentage in a field of 6 with one decimal, rounded
// half up by its decimal digits, then the label; always 15 characters. 100.0 when MaxScore is 0.
// Exposed for the tests.
std::string_view ScoreLine();

// The screen cell of a board position. A board wider than the screen has cells off it (column
// below 1 or above the screen's last column); those are never written.
int BoardScreenColumn(int column);
int BoardScreenRow(int line);
// Puts the cursor on the cell of a board position; for a cell off the screen, on the nearest
// column of its row, so the pupil still sees on which line and at which side the cursor stands.
void MoveCursorToBoardCell(int line, int column);
// Writes one character into the cell of a board position in the given foreground, when the cell
// is on the screen.
void WriteBoardLetter(int line, int column, std::uint8_t ch, int foreground);
// A board wider than the screen loses its outer columns at the screen's edges. Their hidden
// letters are put back into MaskedLines, so that they count as shown from the start: a pupil is
// never asked for a letter that is not drawn. Needs only the board, not the drawn screen.
void ShowLettersOffTheScreen();
