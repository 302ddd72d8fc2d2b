// Runs the whole program headless, main loop included: a key script, a working folder and an
// environment in, the exit code, the screens at every key and the exit messages out.
#pragma once

#include <string>
#include <vector>

#include "platform/headless_console.h"

struct GameRun {
  int exit_code = -1;
  std::vector<ScreenShot> shots;  // the screen as each key was taken
  ScreenShot last;                // the screen when the program ended
  std::vector<std::string> messages;
};

// The folder must exist; the environment is a list of "NAME=value" strings. The console holds
// the key script; its recorded screens are copied into the result.
GameRun RunGame(HeadlessConsole& console, const std::string& folder,
                const std::vector<std::string>& environment = {});

// A fresh temporary folder, removed with its contents at the end of the test.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // Writes a file (binary) into the folder; returns its full path.
  std::string Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};
