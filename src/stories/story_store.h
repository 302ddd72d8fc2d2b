// The story file read whole into memory once at start, and the line reader with its one shared
// cursor through which every later scan reads it.
#pragma once

#include <cstdint>

#include "shell/fixed_text.h"

inline constexpr int MaxStoryLines = 1500;

// Number of stored lines, 0 to MaxStoryLines.
extern std::int16_t StoryLineCount;

// Called once by start-up: reads stories.dat from the current folder. A missing or unreadable file
// ends the program with a message that names the file and the reason, and the run time's code.
void LoadStoryFile();
// The line reader. Scans never nest: they share one cursor.
void OpenStoryLines();
// A copy of the next line; only while StoryLinesEnded() is false.
Text NextStoryLine();
bool StoryLinesEnded();
void CloseStoryLines();

// Empties the store (for runs of the whole program in tests).
void ResetStoryStore();
