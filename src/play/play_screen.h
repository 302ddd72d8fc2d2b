// The 40-column play screen: title, board, wrong-letter box and score line.
#pragma once

#include <cstdint>

// The screen column just right of the passage text.
extern std::int16_t RightEdge;
// Colours of the wrong letters in the box, and of revealed letters by their wrong guesses + 1.
extern const std::uint8_t GuessColours[7];  // 1..6

void DrawPlayScreen();
void DrawWrongBox();
void ShowScore();
