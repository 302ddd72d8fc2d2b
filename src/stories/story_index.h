// Topic and passage titles built from the header lines of the story file.
#pragma once

#include <cstdint>

#include "state/fixed_text.h"
#include "state/game_state.h"
#include "stories/story_format.h"

// Shown where no topic or passage is selected: 29 underscores.
inline constexpr const char* FillerTitle = "_____________________________";

extern std::int16_t TopicCount;                     // 0..kMaxTopics
extern TitleText TopicTitles[kMaxTopics + 1];       // 1..TopicCount; 0 holds FillerTitle
extern std::int16_t PassageCounts[kMaxTopics + 1];  // as written in each topic header; 0 holds 1
extern TitleText PassageTitles[kMaxPassages + 1];   // of the topic last given to BuildPassageTitles

// Called once by start-up.
void BuildTopicIndex();
// Fills PassageTitles[1..PassageCounts[t]] for topic t (0 to kMaxTopics). Ends the program with
// "ERROR!" when the topic search runs out of lines.
void BuildPassageTitles(std::int16_t t);

// Called by the settings screen each time it opens: entry 0 of both title tables holds FillerTitle.
void PutFillerTitles();

// Header line tests, shared by the scans.
bool IsTopicHeader(const Text& line);
bool IsPassageHeader(const Text& line);
// A whole number as the run time reads it: leading blanks, an optional sign, decimal digits or "$"
// and hex digits; anything else (trailing blanks included) gives 0.
std::int16_t ReadWholeNumber(std::string_view text);

// Empties the tables (for runs of the whole program in tests).
void ResetStoryIndex();
