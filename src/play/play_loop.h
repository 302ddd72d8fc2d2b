// Play of one passage: guessing, the wrong letters kept per position, scoring and sounds.
#pragma once

#include <cstdint>

// The wrong letters typed at the letter under the cursor; the main loop zeroes it per passage.
extern std::int16_t WrongCount;

// True when the pupil chose to go back to the menu; false when the passage is complete.
bool PlayPassage();
