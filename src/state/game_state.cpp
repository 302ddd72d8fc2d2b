/*
 * Holds the shared game state; ResetGameState repeats each starting value, so a variable added
 * here needs a line there or it outlives a reset.
 */
#include "state/game_state.h"

std::int16_t SelectedTopic = 0;
std::int16_t SelectedPassage = 0;
std::int16_t SelectedCompletion = 0;
std::int16_t SelectedGuesses = 0;
bool SoundOn = false;
std::uint8_t LastKey = 0;
std::int16_t Score = 0;
std::uint8_t FileOpenMode = 0;
Text TeacherFilePath;

void ResetGameState() {
  SelectedTopic = 0;
  SelectedPassage = 0;
  SelectedCompletion = 0;
  SelectedGuesses = 0;
  SoundOn = false;
  LastKey = 0;
  Score = 0;
  FileOpenMode = 0;
  TeacherFilePath.Clear();
}
