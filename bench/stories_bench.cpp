// Start-up's work on a full story file: 1500 lines, 20 topics of 20 passages.
// Links: zimrona_stories zimrona_puzzle
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "stories/story_index.h"
#include "stories/story_store.h"

namespace {

constexpr int kTopics = 20;
constexpr int kPassages = 20;

// A Hebrew-looking text line of 40 characters: words of letters 0x80-0x9A between blanks.
std::string TextLine(int seed) {
  std::string line;
  for (int k = 0; line.size() < 40; ++k) {
    line.push_back((k + seed) % 6 == 5 ? ' ' : static_cast<char>(0x80 + (k * 7 + seed) % 27));
  }
  line.back() = '.';
  return line;
}

// 20 topics; each passage has a header and three text lines, or two for every tenth passage from
// the seventh on, which makes exactly 1500 lines.
std::string StoryFileBytes() {
  std::string file;
  int lines = 0;
  for (int t = 1; t <= kTopics; ++t) {
    file +=
        "\xFE"
        "topic " +
        std::to_string(t) +
        "\xFE"
        "      20\r\n";
    ++lines;
    for (int p = 1; p <= kPassages; ++p) {
      file += p % 3 == 0 ? std::string(
                               "\xFE"
                               "P\r\n")
                         : "\xFE"
                           "P\xFE"
                           "passage " +
                               std::to_string(p) + "\r\n";
      ++lines;
      const int text_lines = (p - 1) % 10 < 7 ? 3 : 2;
      for (int k = 0; k < text_lines; ++k) {
        file += TextLine(t * 31 + p * 7 + k) + "\r\n";
        ++lines;
      }
    }
  }
  if (lines != MaxStoryLines) std::abort();
  return file;
}

// The story file lies in a folder of its own, which is the current folder while the bench runs.
class StoryFolder {
 public:
  StoryFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zimrona-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::ofstream(path_ / "stories.dat", std::ios::binary) << StoryFileBytes();
    std::filesystem::current_path(path_);
  }
  ~StoryFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

void BM_LoadStoryFile(benchmark::State& state) {
  StoryFolder folder;
  for (auto _ : state) {
    LoadStoryFile();
    benchmark::DoNotOptimize(StoryLineCount);
  }
}
BENCHMARK(BM_LoadStoryFile);

void BM_BuildTopicIndex(benchmark::State& state) {
  StoryFolder folder;
  LoadStoryFile();
  for (auto _ : state) {
    BuildTopicIndex();
    benchmark::DoNotOptimize(TopicCount);
  }
}
BENCHMARK(BM_BuildTopicIndex);

void BM_BuildEveryPassageTitles(benchmark::State& state) {
  StoryFolder folder;
  LoadStoryFile();
  BuildTopicIndex();
  for (auto _ : state) {
    for (std::int16_t t = 1; t <= TopicCount; ++t) BuildPassageTitles(t);
    benchmark::DoNotOptimize(PassageTitles);
  }
}
BENCHMARK(BM_BuildEveryPassageTitles);

// The last passage of the file: the longest scan.
void BM_LoadLastPassage(benchmark::State& state) {
  StoryFolder folder;
  LoadStoryFile();
  for (auto _ : state) {
    LoadPassage(kTopics, kPassages);
    benchmark::DoNotOptimize(PassageLineCount);
  }
}
BENCHMARK(BM_LoadLastPassage);

void BM_HidePassageLetters(benchmark::State& state) {
  StoryFolder folder;
  LoadStoryFile();
  SelectedCompletion = SentenceOpeners;
  for (auto _ : state) {
    LoadPassage(kTopics, kPassages);
    HidePassageLetters();
    benchmark::DoNotOptimize(MaskedLines);
  }
}
BENCHMARK(BM_HidePassageLetters);

// What the pupil waits for: the file read, the topic index, the titles of every topic and the
// first passage to play.
void BM_StartUpStories(benchmark::State& state) {
  StoryFolder folder;
  for (auto _ : state) {
    LoadStoryFile();
    BuildTopicIndex();
    for (std::int16_t t = 1; t <= TopicCount; ++t) BuildPassageTitles(t);
    LoadPassage(kTopics, kPassages);
    benchmark::DoNotOptimize(PassageLineCount);
  }
}
BENCHMARK(BM_StartUpStories);

}  // namespace

BENCHMARK_MAIN();
