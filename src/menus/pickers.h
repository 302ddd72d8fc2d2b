// The pickers of the four selection lines, and the list phase that the topic, passage and
// completion-type pickers share. Each picker returns with LastKey telling the settings screen what
// to do: KeyUp or KeyDown move to another line, KeyEsc asks the quit question, KeyStart starts,
// anything else stays on the line.
#pragma once

#include <cstdint>
#include <string>

#include "state/fixed_text.h"
#include "state/number_set.h"

// A list shows at most this many entries at a time; longer ones scroll, so the box always ends
// above the hint line.
inline constexpr int kListWindow = 9;

struct ListTable {
  int count = 0;                      // entries 1 to count
  std::int16_t* selection = nullptr;  // moved with the highlight, put back on Esc
  const NumberSet* disabled = nullptr;
  int box_left = 19;
  int box_right = 62;
  std::string title;                  // stored form, written on the box's top row
  const TitleText* titles = nullptr;  // entries 0 to count, for the topic and passage lists
  // Draws entry i on the given row, highlighted or in its own colours.
  void (*draw_entry)(const ListTable& list, int entry, int row, bool highlighted) = nullptr;
};

// Opens the list in its blue box over the saved screen, moves the selection with the arrows over
// the enabled entries, and closes on Enter, Esc (the selection is put back and LastKey becomes
// KeyEnter) or a granted start. A list with no enabled entry shows them all grey and closes on
// Enter or Esc alone, without changing the selection.
void RunListPhase(const ListTable& list);

void PickTopic();
void PickPassage();
void PickCompletion();
void PickGuesses();
