// Shared by the play tests: a headless 40-column screen with the game state of a fresh passage,
// and boards written in Latin letters.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/crt.h"
#include "play/play_loop.h"
#include "play/word_navigation.h"
#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "support/headless.h"
#include "ui/keys.h"

// The Hebrew letter on a Latin key of the game's key map (F is kaf, L final kaf ...).
inline std::uint8_t Letter(char key) {
  return MapKeyChar(static_cast<std::uint8_t>(key >= 'a' && key <= 'z' ? key - 32 : key));
}

// A board from lines in stored (screen) order: an upper-case key letter is a shown Hebrew letter,
// a lower-case one a hidden letter, anything else stays as it is. Shorter lines are padded on the
// left, as the puzzle room pads them.
inline void SetBoard(std::initializer_list<std::string_view> lines) {
  std::size_t width = 0;
  for (std::string_view line : lines) width = std::max(width, line.size());
  PassageLineCount = 0;
  for (std::string_view line : lines) {
    ++PassageLineCount;
    std::string passage(width - line.size(), ' ');
    std::string masked = passage;
    for (char c : line) {
      const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      passage.push_back(letter ? static_cast<char>(Letter(c)) : c);
      masked.push_back(letter && c >= 'a' ? static_cast<char>(HiddenMark) : passage.back());
    }
    PassageLines[PassageLineCount] = passage;
    MaskedLines[PassageLineCount] = masked;
  }
}

class PlayTest : public ::testing::Test {
 protected:
  PlayTest() {
    ResetGameState();
    SetTextMode(1);
    SetBackground(0);
    SelectedGuesses = 3;
    SelectedCompletion = AllLetters;
    SoundOn = false;
    Score = 0;
    WrongCount = 0;
  }
  HeadlessConsole& keys() { return screen_.console(); }

 private:
  HeadlessScreen screen_;
};
