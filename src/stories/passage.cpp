#include "stories/passage.h"

#include <algorithm>
#include <string>

#include "stories/story_index.h"
#include "stories/story_store.h"
#include "stories/story_text.h"

LineText PassageLines[kMaxPassageLines + 1];
std::int16_t PassageLineCount = 0;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

namespace {

// Takes lines until the count of lines that pass the test reaches `wanted`; false when the store
// ran out first.
template <typename Test>
bool SkipHeaders(std::int16_t wanted, Test is_header) {
  std::int16_t i = 0;
  while (i != wanted) {
    if (StoryLinesEnded()) return false;
    if (is_header(NextStoryLine())) ++i;
  }
  return true;
}

}  // namespace

void LoadPassage(std::int16_t topic, std::int16_t passage) {
  ResetPassage();
  OpenStoryLines();
  // A topic or passage that the store does not have loads as an empty passage.
  if (SkipHeaders(topic, IsTopicHeader) && SkipHeaders(passage, IsPassageHeader)) {
    while (!StoryLinesEnded()) {
      const Text line = NextStoryLine();
      const std::string_view text = TrimBlanks(line.view());
      if (!text.empty() && static_cast<std::uint8_t>(text.front()) == HeaderMark) break;
      // Lines past the tenth have no place on the board.
      if (text.empty() || PassageLineCount == kMaxPassageLines) continue;
      ++PassageLineCount;
      PassageLines[PassageLineCount] = text;
      ShowStoryBytesAsGlyphs(PassageLines[PassageLineCount]);
    }
  }
  CloseStoryLines();
}

void AlignPassageLines() {
  const int count = PassageLineCount < 0                  ? 0
                    : PassageLineCount > kMaxPassageLines ? kMaxPassageLines
                                                          : PassageLineCount;
  std::size_t width = 0;
  for (int i = 1; i <= count; ++i) width = std::max(width, PassageLines[i].size());
  for (int i = 1; i <= count; ++i) {
    const std::size_t pad = width - PassageLines[i].size();
    if (pad == 0) continue;
    LineText padded(std::string(pad, ' '));
    padded.Append(PassageLines[i]);
    PassageLines[i] = padded;
  }
}

void ResetPassage() {
  for (auto& line : PassageLines) line.Clear();
  PassageLineCount = 0;
}
