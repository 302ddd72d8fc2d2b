#include "stories/story_index.h"

#include <algorithm>
#include <string>

#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "stories/story_store.h"
#include "stories/story_text.h"

std::int16_t TopicCount = 0;
TitleText TopicTitles[kMaxTopics + 1];
std::int16_t PassageCounts[kMaxTopics + 1];
TitleText PassageTitles[kMaxPassages + 1];

namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

}  // namespace

bool IsTopicHeader(const Text& line) {
  return IsTopicHeaderLine(line.view());
}

bool IsPassageHeader(const Text& line) {
  return IsPassageHeaderLine(line.view());
}

std::int16_t ReadWholeNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ') ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (at < text.size() && text[at] == '$') {
    base = 16;
    ++at;
  }
  if (at == text.size()) return 0;  // no digits at all
  long value = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0) return 0;  // anything after the digits, a blank included, spoils the number
    value = value * base + digit;
    // A count is a 16-bit number; one that does not fit is as unreadable as a letter.
    if (value > 32768) return 0;
  }
  if (negative) value = -value;
  if (value > 32767) return 0;
  return static_cast<std::int16_t>(value);
}

void BuildTopicIndex() {
  TopicCount = 0;
  OpenStoryLines();
  while (!StoryLinesEnded()) {
    const Text line = NextStoryLine();
    // Topics past the twentieth have no place in the tables and are not listed.
    if (!IsTopicHeader(line) || TopicCount == kMaxTopics) continue;
    ++TopicCount;
    const TopicHeaderParts header = SplitTopicHeader(line.view());
    TopicTitles[TopicCount] = header.title;
    ShowStoryBytesAsGlyphs(TopicTitles[TopicCount]);
    // Every reader of the count walks the title table with it, so it stays within 0..kMaxPassages.
    PassageCounts[TopicCount] =
        std::clamp<std::int16_t>(ReadWholeNumber(header.count_field), 0, kMaxPassages);
  }
  CloseStoryLines();
  TopicTitles[0] = FillerTitle;
  PassageCounts[0] = 1;
}

void BuildPassageTitles(std::int16_t t) {
  OpenStoryLines();
  std::int16_t i = 0;
  while (i != t && !StoryLinesEnded()) {
    if (IsTopicHeader(NextStoryLine())) ++i;
  }
  if (StoryLinesEnded()) {
    ConsoleWrite("ERROR!");
    ConsoleWriteLineEnd();
    AddExitMessage("ERROR!");
    Halt(0);
  }
  const std::int16_t count = t >= 0 && t <= kMaxTopics ? PassageCounts[t] : 0;
  // An overstated count runs on into the next topic's passages, and stops at the last line.
  i = 0;
  while (i < count && i < kMaxPassages && !StoryLinesEnded()) {
    const Text line = NextStoryLine();
    if (!IsPassageHeader(line)) continue;
    ++i;
    if (const auto own = PassageHeaderTitle(line.view())) {
      PassageTitles[i] = *own;
    } else {
      Text title("(");
      title.Append(std::to_string(i));
      title.Append(") ");
      title.Append(TopicTitles[t]);
      PassageTitles[i] = title;
    }
    ShowStoryBytesAsGlyphs(PassageTitles[i]);
  }
  CloseStoryLines();
}

void PutFillerTitles() {
  TopicTitles[0] = FillerTitle;
  PassageTitles[0] = FillerTitle;
}

void ResetStoryIndex() {
  TopicCount = 0;
  for (auto& title : TopicTitles) title.Clear();
  for (auto& count : PassageCounts) count = 0;
  for (auto& title : PassageTitles) title.Clear();
}
