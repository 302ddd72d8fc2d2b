// The play board: the passage lines aligned on the right, and the copy in which the hidden letters
// are replaced by HiddenMark.
#pragma once

#include <cstdint>

#include "state/fixed_text.h"
#include "state/game_state.h"
#include "state/number_set.h"
#include "stories/passage.h"

inline constexpr std::uint8_t HiddenMark = 0x16;  // shown as "▬"

// The 22 letters and 5 final forms, 0x80-0x9A; every other byte separates words.
extern const NumberSet HebrewLetters;
// "!", "." and "?".
extern const NumberSet SentenceEnd;

enum CompletionType : std::int16_t {
  LastLetter = 1,
  AlternateLetters = 2,
  InnerLetters = 3,
  AllButFirst = 4,
  AlternateWords = 5,
  AllButLast = 6,
  SentenceOpeners = 7,
  AllLetters = 8,
  AllLettersBlank = 9,
};
static_assert(AllLettersBlank == kCompletionTypes, "every completion type has its name");

extern LineText MaskedLines[kMaxPassageLines + 1];  // 1..PassageLineCount; 0 unused

// Pads PassageLines on the left to the longest line's length and builds MaskedLines by
// SelectedCompletion.
void HidePassageLetters();
// The board's width: every line has the width of the first, once HidePassageLetters has padded
// them to one length. 0 without a passage.
std::int16_t BoardWidth();

// Empties the board (for runs of the whole program in tests).
void ResetBoard();
