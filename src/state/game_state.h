// The game state that more than one room uses. Each variable has one owner that writes it (named
// beside it); the others only read it. Everything is zero, false or empty before start-up.
#pragma once

#include <cstdint>

#include "state/fixed_text.h"

// The limits of the four choices: topics in the story file, passages in a topic, completion types,
// guesses per letter. Each is numbered from 1; the tables indexed by them hold an entry 0 as well.
inline constexpr int kMaxTopics = 20;
inline constexpr int kMaxPassages = 20;
inline constexpr int kCompletionTypes = 9;
inline constexpr int kMaxGuesses = 5;

// The four selections; 0 means nothing is selected. Written by start-up and the pickers.
extern std::int16_t SelectedTopic;    // 0..kMaxTopics
extern std::int16_t SelectedPassage;  // 0..kMaxPassages; cleared by the topic picker on a new topic
extern std::int16_t SelectedCompletion;  // 0..kCompletionTypes
extern std::int16_t SelectedGuesses;     // 0..kMaxGuesses

// Sound switch. Start-up sets it; afterwards only the sound key inside WaitKey turns it over.
extern bool SoundOn;
// The code of the last key read. WaitKey writes it; callers may overwrite it afterwards.
extern std::uint8_t LastKey;
// Points of the current passage. The main loop zeroes it; play raises it.
extern std::int16_t Score;

// How the teacher file is opened (2 read-write, 0x40 read-only in network mode) and where it
// lies. Owned by start-up; read by the teacher settings.
extern std::uint8_t FileOpenMode;
extern Text TeacherFilePath;

// Puts every variable above back to its value before start-up (for runs of the whole program in
// tests, one after another in the same process).
void ResetGameState();
