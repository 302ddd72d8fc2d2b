#include "puzzle/board.h"

#include <algorithm>
#include <string>

#include "state/game_state.h"

namespace {

// The hiding state that runs on from one line to the next.
struct PassageSwitches {
  bool word_switch = true;    // type 5: turned over at each word's first letter
  bool sentence_flag = true;  // type 7: true while the next word opens a sentence
};

void HideLine(const LineText& s, LineText& m, std::int16_t type, PassageSwitches& passage) {
  const int n = static_cast<int>(s.size());
  auto letter = [&s](int j) { return HebrewLetters.Contains(s.Byte1(j)); };
  auto hide = [&m](int j) { m.SetByte1(j, HiddenMark); };

  switch (type) {
    case LastLetter:
      // Position n is never looked at: a one-letter word at the line's right end stays shown.
      for (int j = n - 1; j >= 2; --j) {
        if (letter(j) && !letter(j - 1)) hide(j);
      }
      if (n >= 1 && letter(1)) hide(1);
      break;
    case AlternateLetters: {
      bool on = false;
      for (int j = n; j >= 1; --j) {
        if (!letter(j)) continue;
        if (on) hide(j);
        on = !on;
      }
      break;
    }
    case InnerLetters:
    case AllButFirst: {
      bool word_start = true;
      for (int j = n; j >= 1; --j) {
        if (letter(j)) {
          if (!word_start) hide(j);
          word_start = false;
        } else {
          word_start = true;
          // The word just passed ended here: its last letter is shown again.
          if (type == InnerLetters && j < n && letter(j + 1)) m.SetByte1(j + 1, s.Byte1(j + 1));
        }
      }
      break;
    }
    case AlternateWords: {
      bool word_start = true;
      for (int j = n; j >= 1; --j) {
        if (letter(j)) {
          if (word_start) passage.word_switch = !passage.word_switch;
          if (passage.word_switch) hide(j);
          word_start = false;
        } else {
          word_start = true;
        }
      }
      break;
    }
    case AllButLast:
      for (int j = n - 1; j >= 1; --j) {
        if (letter(j) && letter(j + 1)) hide(j + 1);
      }
      break;
    case SentenceOpeners: {
      bool between_words = false;
      for (int j = n; j >= 1; --j) {
        if (letter(j)) {
          if (!passage.sentence_flag) hide(j);
          between_words = false;
        } else {
          if (!between_words) passage.sentence_flag = false;
          between_words = true;
          if (SentenceEnd.Contains(s.Byte1(j))) passage.sentence_flag = true;
        }
      }
      // A line that ends inside a shown word does not open a sentence on the next line.
      if (passage.sentence_flag && !between_words) passage.sentence_flag = false;
      break;
    }
    case AllLetters:
    case AllLettersBlank:
      for (int j = n; j >= 1; --j) {
        if (letter(j)) hide(j);
      }
      break;
    default:
      break;  // no completion type chosen: nothing is hidden
  }
}

}  // namespace

// Constant-initialised, so that they hold their members before any other code runs.
// 0x80-0x9A: bytes 16 to 18 whole, and bits 0 to 2 of byte 19.
const NumberSet HebrewLetters{{0,    0,    0,    0,   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                               0xFF, 0xFF, 0xFF, 0x07}};
// "!" 0x21 (byte 4 bit 1), "." 0x2E (byte 5 bit 6), "?" 0x3F (byte 7 bit 7).
const NumberSet SentenceEnd{{0, 0, 0, 0, 0x02, 0x40, 0, 0x80}};

LineText MaskedLines[kMaxPassageLines + 1];

void HidePassageLetters() {
  // The board is built afresh for every passage; nothing of the one before may show through.
  ResetBoard();
  const int count = PassageLineCount < 0                  ? 0
                    : PassageLineCount > kMaxPassageLines ? kMaxPassageLines
                                                          : PassageLineCount;
  AlignPassageLines();

  PassageSwitches passage;
  for (int i = 1; i <= count; ++i) {
    MaskedLines[i] = PassageLines[i];
    HideLine(PassageLines[i], MaskedLines[i], SelectedCompletion, passage);
  }
}

std::int16_t BoardWidth() {
  if (PassageLineCount < 1) return 0;
  return static_cast<std::int16_t>(PassageLines[1].size());
}

void ResetBoard() {
  for (auto& line : MaskedLines) line.Clear();
}
