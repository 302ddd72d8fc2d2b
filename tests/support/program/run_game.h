// Runs the whole program headless, main loop included: a key script, a working folder and an
// environment in, the exit code, the screens at every key and the exit messages out.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_console.h"
#include "support/temp_folder.h"

struct GameRun {
  int exit_code = -1;
  std::vector<ScreenShot> shots;  // the screen as each key was taken
  ScreenShot last;                // the screen when the program ended
  std::vector<std::string> messages;
  // The game state as the program left it.
  int topic = -1, passage = -1, completion = -1, guesses = -1;
  bool sound_on = false;
};

// The folder must exist; the environment is a list of "NAME=value" strings. The console holds
// the key script; its recorded screens are copied into the result.
GameRun RunGame(HeadlessConsole& console, const std::string& folder,
                const std::vector<std::string>& environment = {});

// Builds story files for tests: headers and lines in code page 862, CR LF line ends. Hebrew
// texts are given in reading order as UTF-8 and stored in visual order.
class StoryFileBuilder {
 public:
  // A topic header with its passage count as written (may disagree with what follows).
  StoryFileBuilder& Topic(const std::string& title, int count);
  // A passage header with a title of its own, or without one (empty title).
  StoryFileBuilder& Passage(const std::string& title);
  // One text line of a passage.
  StoryFileBuilder& Line(const std::string& text);
  std::string Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A 738-byte teacher file with the given members disabled.
struct TeacherFileBuilder {
  TeacherFileBuilder& Topic(int t);
  TeacherFileBuilder& Passage(int t, int p);
  TeacherFileBuilder& Completion(int c);
  TeacherFileBuilder& Guesses(int g);
  std::string Bytes() const { return bytes; }
  std::string bytes = std::string(738, '\0');
};
