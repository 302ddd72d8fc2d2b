// Play of one passage: guessing, the wrong letters kept per position, scoring and sounds.
#pragma once

#include <cstdint>

#include "state/fixed_text.h"
#include "stories/passage.h"

// The widest board a passage can give (its lines are texts of at most 60 characters).
inline constexpr int kMaxBoardWidth = 60;

// The wrong letters typed at the letter under the cursor; the main loop zeroes it per passage.
extern std::int16_t WrongCount;
// Entries 1..WrongCount, in typing order; 0 unused.
extern std::uint8_t WrongLetters[7];
// The points of a perfect passage, and the hidden letters not yet found or filled in.
extern std::int16_t MaxScore;
extern std::int16_t HiddenLeft;
// The wrong letters typed at each board position,
// [line 1..kMaxPassageLines][column 1..kMaxBoardWidth]; row and column 0 unused. Sized to the
// widest board, so a wide passage stays inside it.
extern WrongText WrongHistory[kMaxPassageLines + 1][kMaxBoardWidth + 1];

// True when the pupil chose to go back to the menu; false when the passage is complete.
bool PlayPassage();

void ClearWrongHistory();
// Called by the main loop before it draws the empty box of wrong letters: none typed yet.
void ClearWrongLetters();
// Puts everything play keeps (the wrong letters, the scores, the history, the cursor and the
// board's right edge) back as it was before start-up, for runs of the whole program in tests.
void ResetPlay();
// WrongLetters and WrongCount from, and back into, the entry of the cursor's position. A position
// off the board reads as empty and stores nothing.
void LoadWrongLetters();
void SaveWrongLetters();
// The tone pairs of a right and a wrong letter; k is the wrong guesses already made at it.
// About 100 ms each; silent and immediate while the sound is off.
void RightSound(std::int16_t k);
void WrongSound(std::int16_t k);
