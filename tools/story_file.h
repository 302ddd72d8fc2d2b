// The story tool's work on stories.dat: the file's lines as the game reads them, the teacher's
// source form (UTF-8 in reading order) built into the file and dumped back, and the check that
// lists every fault that would spoil a game.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One line of the story file as the game stores it: at most 255 characters, without its line end.
struct StoredLine {
  std::string bytes;
  int number = 0;          // 1-based line number in the file
  std::size_t length = 0;  // the line's length before the store cut it to 255
};

// The file's lines by the game's reading rules: a line ends at CR, one LF after it is skipped, a
// Ctrl-Z ends the file, a longer line keeps its first 255 characters, every line counts.
std::vector<StoredLine> SplitStoryLines(std::string_view file);

// Reads a whole file; gives why it cannot be read (a folder, no such file ...), or nothing.
std::string ReadWholeFile(const std::string& path, std::string& contents);

// Why the bytes cannot be a story file ("it holds NUL bytes ..."), or empty when they may be one.
std::string NotAStoryFile(std::string_view file);

// One fault, tied to a line of the file (or of the source it was built from).
struct Finding {
  int line = 0;
  std::string message;  // UTF-8, Hebrew titles in reading order
};

struct CheckReport {
  std::vector<Finding> faults;  // in line order
  int topics = 0;
  int passages = 0;
  int text_lines = 0;  // non-blank lines inside passages
  int file_lines = 0;
};

// Every fault that would spoil a game on these lines, one finding each.
CheckReport CheckStoryLines(const std::vector<StoredLine>& lines);
// "4 topics, 36 passages, 215 text lines in 400 lines".
std::string CheckSummary(const CheckReport& report);

// The source form: UTF-8 text in reading order, one file line per source line, except notes.
//   # a note            left out
//   @topic TITLE        a topic header; its passage count is the number of passages that follow
//   @passage TITLE      a passage header with a title of its own
//   @passage            a passage header; the game names it by its number and topic
//   @raw BYTES          a line exactly as stored, written as the glyphs of its bytes
//   @words WORD ...     words the spelling check takes as right; not stored
//   \TEXT               a text line that begins with "@", "#" or "\"
//   anything else       a text line of the passage above, empty lines included
struct BuildResult {
  std::string bytes;               // the story file, CR LF line ends
  std::vector<Finding> errors;     // source lines that cannot be built
  std::vector<int> source_lines;   // for stored line k (1-based) the source line, at k - 1
  std::vector<std::string> words;  // the words of the @words lines, UTF-8
};
BuildResult BuildStoryFile(std::string_view source);

// The source form of stored lines; building it again gives the same lines with CR LF ends.
std::string DumpStoryFile(const std::vector<StoredLine>& lines);

// The titles of a story file for reports, UTF-8 in reading order: each topic with the titles of
// the passage headers that follow it (empty for a passage without a title of its own).
struct StoryTopic {
  std::string title;
  std::vector<std::string> passages;
};
std::vector<StoryTopic> StoryTitles(const std::vector<StoredLine>& lines);

// What a pupil reads of a story file, for the spelling check: every topic and passage title and
// every text line of a passage, UTF-8 in reading order, each with its line number.
std::vector<Finding> ShownTexts(const std::vector<StoredLine>& lines);
