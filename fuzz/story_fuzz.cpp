// Any bytes as stories.dat: the store, the topic index, every passage title list, passage loading
// and the nine completion types must never read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/exit_chain.h"
#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "stories/story_index.h"
#include "stories/story_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetStoryStore();
  ResetStoryIndex();
  StoreStoryText(std::string_view(reinterpret_cast<const char*>(data), size));
  BuildTopicIndex();
  for (std::int16_t t = 0; t <= 20; ++t) {
    try {
      BuildPassageTitles(t);
    } catch (const ProgramHalt&) {
      // "ERROR!": the topic search ran out of lines.
    }
  }
  ClearExitMessages();
  // Selections run from 1 to 20; try the first passages of each topic and those around its count,
  // which may overstate what follows.
  const int topics = TopicCount < 20 ? TopicCount + 1 : 20;
  for (std::int16_t t = 1; t <= topics; ++t) {
    const int count = PassageCounts[t];
    for (int p : {1, 2, count, count + 1}) {
      if (p < 1 || p > 20) continue;
      LoadPassage(t, static_cast<std::int16_t>(p));
      // Aligning lines that are aligned already changes nothing, so one load serves all nine.
      for (std::int16_t c = 1; c <= 9; ++c) {
        SelectedCompletion = c;
        HidePassageLetters();
      }
    }
  }
  return 0;
}
