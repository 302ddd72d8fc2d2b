// Helpers of the story tests: a temporary current folder, and story lines built from readable
// parts ("■" is written as kMark).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exit_chain.h"
#include "stories/passage.h"
#include "stories/story_index.h"
#include "stories/story_store.h"

inline const std::string kMark = "\xFE";

// A topic header: mark, title, mark, six skipped characters, the count field.
inline std::string TopicLine(std::string_view title, std::string_view count) {
  return kMark + std::string(title) + kMark + "xxxxxx" + std::string(count);
}
inline std::string PassageLine(std::string_view title) {
  return kMark + "P" + kMark + std::string(title);
}
inline std::string UntitledPassageLine() {
  return kMark + "P";
}

// Lines joined with CR LF, as a story file holds them.
inline std::string StoryFile(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// Every line the reader hands out, from the first.
inline std::vector<std::string> AllStoryLines() {
  std::vector<std::string> lines;
  OpenStoryLines();
  while (!StoryLinesEnded()) lines.push_back(NextStoryLine().str());
  CloseStoryLines();
  return lines;
}

// The story library as before start-up, before and after each test.
class StoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  static void ResetAll() {
    RunExitChain();
    ClearExitMessages();
    ResetStoryStore();
    ResetStoryIndex();
    ResetPassage();
  }
};

// A fresh folder that is the current folder for the life of the object.
class TemporaryFolder {
 public:
  TemporaryFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zimrona-stories-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    std::filesystem::current_path(path_);
  }
  ~TemporaryFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};
