// The teacher tool's work on teacher.def: the changes a teacher asks for ("--disable topic:3"),
// applied to the very block the game reads, and a readable account of what is disabled.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "story_file.h"
#include "teacher/teacher_settings.h"

struct TeacherChange {
  enum Kind { kTopic, kPassage, kCompletion, kGuesses };
  bool disable = true;
  Kind kind = kTopic;
  int topic = 0;   // the topic of a passage
  int number = 0;  // topic, passage, completion type or guess count
};

// "topic:T" (1-20), "passage:T/P" (1-20 each), "completion:C" (1-9), "guesses:G" (1-5); nullopt
// with the reason in `error` when the text or a number is out of range.
std::optional<TeacherChange> ParseTeacherChange(bool disable, std::string_view text,
                                                std::string& error);

// Sets or clears the one member that the change names; nothing else in the block moves.
void ApplyTeacherChange(TeacherSettingsBlock& block, const TeacherChange& change);

// The block from the first 738 bytes of a teacher file, as the game reads it; nullopt when the
// file is shorter, which the game refuses with a read error.
std::optional<TeacherSettingsBlock> TeacherBlockFromBytes(std::string_view bytes);
// The file's bytes with the block put over its first 738; an empty file becomes a new one.
std::string TeacherBytesWithBlock(std::string bytes, const TeacherSettingsBlock& block);

// What is disabled, with titles when the story file's titles are given, whether a pupil can still
// start a game, and every warning of TeacherWarnings. UTF-8, Hebrew in reading order.
std::string DescribeTeacherSettings(const TeacherSettingsBlock& block,
                                    const std::vector<StoryTopic>* stories);
// Whether some topic, passage, completion type and guess count are all still open to a pupil;
// `why` tells what stops it otherwise.
bool PupilCanStart(const TeacherSettingsBlock& block, const std::vector<StoryTopic>* stories,
                   std::string& why);
// Every warning of the choices, as PupilCanStart words them: no topic left, no passage left in the
// open topics, no completion type, no guess count; and, when the story file's titles are given,
// each open topic whose passages are all disabled. In the language in force (words.h). The
// workshop's form and both commands of the teacher tool show these same warnings.
std::vector<std::string> TeacherWarnings(const TeacherSettingsBlock& block,
                                         const std::vector<StoryTopic>* stories);
