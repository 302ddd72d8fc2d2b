// The story file read whole into memory once at start, and the line reader with its one shared
// cursor through which every later scan reads it.
#pragma once

#include <cstdint>
#include <string_view>

#include "state/fixed_text.h"

inline constexpr int MaxStoryLines = 1500;

// Number of stored lines, 0 to MaxStoryLines.
extern std::int16_t StoryLineCount;

// Called once by start-up: reads stories.dat from the current folder. A missing or unreadable file
// ends the program with a message that names the file and the reason, and the run time's code.
void LoadStoryFile();
// The file's bytes into the store, as LoadStoryFile reads them: a line ends at CR and one LF after
// it is skipped, Ctrl-Z ends the file, a line keeps its first 255 characters, empty lines count,
// and lines past MaxStoryLines are dropped. Used by LoadStoryFile and by the tests.
void StoreStoryText(std::string_view contents);
// The line reader. Scans never nest: they share one cursor.
void OpenStoryLines();
// A copy of the next line; only while StoryLinesEnded() is false. Past the last line it hands out
// an empty text and the cursor stays, so no scan can read outside the store.
Text NextStoryLine();
bool StoryLinesEnded();
void CloseStoryLines();

// Bytes the store holds now: the lines with their length bytes, and the table.
std::size_t StoryStoreBytes();

// Empties the store (for runs of the whole program in tests).
void ResetStoryStore();
