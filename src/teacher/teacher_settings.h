// The teacher's file of disabled choices, read once at start. The block keeps the file's layout
// and is read straight into it.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/game_state.h"
#include "state/number_set.h"

inline constexpr int kTeacherFileBytes = 738;

struct TeacherSettingsBlock {
  unsigned char unused[2];  // not interpreted by the game
  // Index 0 is the set of disabled topics; index t the disabled passages of topic t.
  NumberSet topics_and_passages[kMaxTopics + 1];
  NumberSet completions;
  NumberSet guesses;
};
static_assert(sizeof(TeacherSettingsBlock) == kTeacherFileBytes, "the file is a 738-byte block");

extern TeacherSettingsBlock TeacherSettings;
extern bool TeacherFilePresent;

// The sets by their names; the users only test membership.
inline NumberSet& DisabledTopics = TeacherSettings.topics_and_passages[0];
inline NumberSet (&DisabledPassages)[kMaxTopics + 1] = TeacherSettings.topics_and_passages;
inline NumberSet& DisabledCompletions = TeacherSettings.completions;
inline NumberSet& DisabledGuesses = TeacherSettings.guesses;

// The smallest number from 1 to last that the set does not disable, or 0 when it disables them all.
std::int16_t FirstEnabled(const NumberSet& disabled, int last);

// Whether the file can be opened in FileOpenMode.
bool TeacherFileExists(std::string_view path);
// Called once by start-up, after TeacherFilePath and FileOpenMode are settled. A present file that
// cannot be read whole ends the program with the run time's I/O error report and code.
void LoadTeacherSettings();

// Clears the sets and the flag (for runs of the whole program in tests).
void ResetTeacherSettings();
