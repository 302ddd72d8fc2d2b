// The text lines of the passage chosen for play.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/fixed_text.h"

inline constexpr int kMaxPassageLines = 10;

extern LineText PassageLines[kMaxPassageLines + 1];  // 1..PassageLineCount; 0 unused
extern std::int16_t PassageLineCount;                // 0..kMaxPassageLines

// A story line without the blanks at either end, as a passage's lines are trimmed (the story tool
// trims them the same way).
std::string_view TrimBlanks(std::string_view text);

// Loads passage `passage` of topic `topic` (both at least 1), trimmed, blank lines skipped.
void LoadPassage(std::int16_t topic, std::int16_t passage);
// Called by the letter hiding before it builds the board: pads every loaded line with blanks on
// the left to the length of the longest, so that the lines end at the same column on the right,
// where Hebrew begins.
void AlignPassageLines();

// Empties the passage (for runs of the whole program in tests).
void ResetPassage();
