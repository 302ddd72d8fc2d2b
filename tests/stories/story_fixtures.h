// Helpers of the story tests: story lines built from readable parts ("■" is written as kMark).
#pragma once

#include <gtest/gtest.h>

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
