#include "play/play_loop.h"

#include "platform/colours.h"
#include "platform/crt.h"
#include "play/end_dialogs.h"
#include "play/play_screen.h"
#include "play/word_navigation.h"
#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "ui/boxes.h"
#include "ui/keys.h"

std::int16_t WrongCount = 0;
std::uint8_t WrongLetters[7] = {};
std::int16_t MaxScore = 0;
std::int16_t HiddenLeft = 0;
WrongText WrongHistory[kMaxPassageLines + 1][kMaxBoardWidth + 1];

namespace {

bool OnHistoryBoard(int line, int column) {
  return line >= 1 && line <= kMaxPassageLines && column >= 1 && column <= kMaxBoardWidth;
}

std::int16_t CountHidden() {
  std::int16_t count = 0;
  for (int line = 1; line <= PassageLineCount; ++line) {
    for (std::size_t i = 0; i < MaskedLines[line].size(); ++i) {
      if (MaskedLines[line].Byte(i) == HiddenMark) ++count;
    }
  }
  return count;
}

void TonePair(int first_hz, int second_hz) {
  if (!SoundOn) return;
  ToneOn(first_hz);
  DelayMs(50);
  ToneOn(second_hz);
  DelayMs(50);
  ToneOff();
}

void DrawPanels() {
  SetForeground(kWhite);
  DrawFrame(23, 23, 39, 25, kBlack);
  LoadWrongLetters();
  DrawWrongBox();
  ShowScore();
}

// Reveals the letter under the cursor in the colour of the wrong guesses it took.
void RevealLetter(std::uint8_t letter, int colour_index) {
  WriteBoardLetter(CursorLine, CursorCol, letter, GuessColours[colour_index]);
  MoveCursorToBoardCell(CursorLine, CursorCol);
  MaskedLines[CursorLine].SetByte1(CursorCol, letter);
  --HiddenLeft;
}

void Guess(std::uint8_t key) {
  // The cursor rests on a hidden letter while any is left; anything else is no place to guess.
  if (!IsHiddenAt(CursorLine, CursorCol)) return;
  const std::uint8_t right = PassageLines[CursorLine].Byte1(CursorCol);
  const std::int16_t k = WrongCount;
  if (key == right) {
    RightSound(k);
    RevealLetter(key, k + 1);
    Score = static_cast<std::int16_t>(Score + SelectedGuesses - k);
  } else {
    WrongSound(k);
    // A letter typed again counts again; a final form and its ordinary letter differ.
    WrongCount = static_cast<std::int16_t>(k + 1);
    if (WrongCount <= 6) WrongLetters[WrongCount] = key;
    MoveCursorToBoardCell(CursorLine, CursorCol);
    if (WrongCount >= SelectedGuesses) {
      RevealLetter(right, WrongCount + 1 <= 6 ? WrongCount + 1 : 6);
      WrongCount = 0;
    }
  }
  SaveWrongLetters();
  if (!IsHiddenAt(CursorLine, CursorCol)) AdvanceCursor();
}

}  // namespace

void ResetPlay() {
  WrongCount = 0;
  for (auto& letter : WrongLetters) letter = 0;
  MaxScore = 0;
  HiddenLeft = 0;
  ClearWrongHistory();
  CursorLine = 0;
  CursorCol = 0;
  RightEdge = kStartRightEdge;
}

void ClearWrongLetters() {
  WrongCount = 0;
}

void ClearWrongHistory() {
  for (auto& line : WrongHistory) {
    for (auto& entry : line) entry.Clear();
  }
}

void LoadWrongLetters() {
  WrongCount = 0;
  if (!OnHistoryBoard(CursorLine, CursorCol)) return;
  const WrongText& entry = WrongHistory[CursorLine][CursorCol];
  WrongCount = static_cast<std::int16_t>(entry.size());
  for (int i = 1; i <= WrongCount; ++i) WrongLetters[i] = entry.Byte1(i);
}

void SaveWrongLetters() {
  if (!OnHistoryBoard(CursorLine, CursorCol)) return;
  WrongText& entry = WrongHistory[CursorLine][CursorCol];
  entry.Clear();
  for (int i = 1; i <= WrongCount && i <= 6; ++i)
    entry.PushBack(static_cast<char>(WrongLetters[i]));
}

void RightSound(std::int16_t k) {
  TonePair(800 + 100 * k, 1100 + 100 * k);
}

void WrongSound(std::int16_t k) {
  TonePair(300 - 20 * k, 250 - 20 * k);
}

bool PlayPassage() {
  ClearWrongHistory();
  ShowLettersOffTheScreen();
  StartCursor();
  HiddenLeft = CountHidden();
  MaxScore = static_cast<std::int16_t>(HiddenLeft * SelectedGuesses);

  // A passage with nothing hidden is complete as it stands: no key is awaited for it.
  while (HiddenLeft > 0) {
    DrawPanels();
    SetCursorShape(0, 16);
    MoveCursorToBoardCell(CursorLine, CursorCol);
    WaitKey();
    SetCursorShape(16, 0);

    if (LastKey == KeyEsc) {
      if (EndMenu()) return true;
      LastKey = 0;
    }
    if (LastKey == KeyUp || LastKey == KeyDown || LastKey == KeyLeft || LastKey == KeyRight) {
      // Stored even when the cursor cannot move, so the box always belongs to the cursor's letter.
      SaveWrongLetters();
      MoveCursorByKey(LastKey);
    } else if (HebrewLetters.Contains(LastKey)) {
      Guess(LastKey);
    }
  }
  if (MaxScore == 0) DrawPanels();
  ShowScore();
  return false;
}
