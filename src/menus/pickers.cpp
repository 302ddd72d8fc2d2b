#include "menus/pickers.h"

#include <algorithm>
#include <string_view>

#include "menus/menu_keys.h"
#include "platform/colours.h"
#include "platform/crt.h"
#include "state/game_state.h"
#include "stories/story_index.h"
#include "teacher/teacher_settings.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/number_strip.h"
#include "ui/saved_screen.h"
#include "ui/visual_order.h"

namespace {

// A selection line drawn afresh, white on black, over whatever the list or frame left on its row.
void RedrawLine(int row, std::string_view label, std::string_view value) {
  SetForeground(kWhite);
  SetBackground(kBlack);
  MoveCursor(1, row);
  ClearToLineEnd();
  ShowInfoLine(row, label, value);
}

constexpr int kListTop = 4;  // the box's top row; entries from row 6, every second row

int EntryRow(int slot) {
  return 2 * slot + kListTop;
}  // slot 1 is the window's first entry

void SetEntryColours(const ListTable& list, int entry, bool highlighted) {
  if (highlighted) {
    SetForeground(kBlack);
    SetBackground(kWhite);
  } else {
    SetForeground(list.disabled->Contains(entry) ? kDarkGrey : kWhite);
    SetBackground(kBlue);
  }
}

// The topic and passage tables hold titles 1 to 20; a count written larger in the story file is
// cut.
static_assert(kMaxTopics == kMaxPassages, "one cut serves both lists");
int ListCount(int count) {
  return std::clamp(count, 0, kMaxTopics);
}

// Titles end in one column, so the block is right-aligned as Hebrew reads and centred on column
// 40 as a whole.
void DrawTitleEntry(const ListTable& list, int entry, int row, bool highlighted) {
  std::size_t longest = 0;
  for (int i = 1; i <= list.count; ++i) longest = std::max(longest, list.titles[i].size());
  const std::string_view title = list.titles[entry];
  SetEntryColours(list, entry, highlighted);
  WriteAt(static_cast<int>(longest / 2) + 40 - static_cast<int>(title.size()), row, title);
}

// Read from right to left, an entry begins with the mark and then shows its example.
void DrawCompletionEntry(const ListTable& list, int entry, int row, bool highlighted) {
  std::string text = "  ";
  text += CompletionExamples[entry];
  text += "  \xFE";
  SetEntryColours(list, entry, highlighted);
  WriteAt((81 - static_cast<int>(text.size())) / 2, row, text);
}

// The window of a long list follows the selection; up and down marks show that more entries lie
// beyond it.
class ListView {
 public:
  explicit ListView(const ListTable& list)
      : list_(list), visible_(std::min(list.count, kListWindow)) {}

  int BoxBottom() const { return EntryRow(visible_) + 2; }

  void DrawAll(int highlighted) {
    const bool scrolls = list_.count > visible_;
    for (int slot = 1; slot <= visible_; ++slot) {
      const int entry = top_ + slot - 1;
      if (scrolls) {
        // A shorter title drawn where a longer one stood would leave the longer one's start.
        SetForeground(kYellow);
        SetBackground(kBlue);
        MoveCursor(list_.box_left + 1, EntryRow(slot));
        ConsoleWrite(
            std::string(static_cast<std::size_t>(list_.box_right - list_.box_left - 1), ' '));
      }
      list_.draw_entry(list_, entry, EntryRow(slot), entry == highlighted);
    }
    if (scrolls) {
      SetForeground(kYellow);
      SetBackground(kBlue);
      WriteAt(40, kListTop + 1, top_ > 1 ? "\x18" : " ");
      WriteAt(40, BoxBottom() - 1, top_ + visible_ - 1 < list_.count ? "\x19" : " ");
    }
  }

  void Draw(int entry, bool highlighted) {
    if (entry < top_ || entry >= top_ + visible_) return;
    list_.draw_entry(list_, entry, EntryRow(entry - top_ + 1), highlighted);
  }

  // Moves the window so the entry shows; true when it moved and everything must be drawn again.
  bool Reveal(int entry) {
    int top = top_;
    if (entry < top) top = entry;
    if (entry > top + visible_ - 1) top = entry - visible_ + 1;
    if (top == top_) return false;
    top_ = top;
    return true;
  }

 private:
  const ListTable& list_;
  int visible_;
  int top_ = 1;
};

}  // namespace

void RunListPhase(const ListTable& list) {
  std::int16_t& selection = *list.selection;
  const std::int16_t noted = selection;
  BlinkUnset = false;
  // A list may open on nothing chosen, on a number the teacher took away or beyond the list's
  // end: the highlight goes to the first entry that may be chosen.
  const int first_enabled = FirstEnabled(*list.disabled, list.count);
  const bool choosable = first_enabled != 0;
  if (choosable &&
      (selection < 1 || selection > list.count || list.disabled->Contains(selection))) {
    selection = static_cast<std::int16_t>(first_enabled);
  }
  {
    const SavedScreen saved;
    ShowKeyHints(HintKind::kList);
    ListView view(list);
    SetForeground(kYellow);
    DrawBox(list.box_left, kListTop, list.box_right, view.BoxBottom(), kBlue);
    WriteAt(40 - static_cast<int>(list.title.size()) / 2, kListTop, list.title);
    if (choosable) view.Reveal(selection);
    view.DrawAll(choosable ? selection : 0);

    for (;;) {
      ReadMenuKey();
      if (!choosable) {
        if (LastKey == KeyEnter || LastKey == KeyEsc) break;
        continue;
      }
      view.Draw(selection, false);
      do {
        if (LastKey == KeyUp) --selection;
        if (LastKey == KeyDown) ++selection;
        if (selection > list.count) selection = 1;
        if (selection < 1) selection = static_cast<std::int16_t>(list.count);
      } while (list.disabled->Contains(selection));
      if (view.Reveal(selection)) {
        view.DrawAll(selection);
      } else {
        view.Draw(selection, true);
      }
      if (LastKey == KeyEnter || LastKey == KeyEsc || StartRequested(LastKey)) break;
    }
    if (LastKey == KeyEsc) {
      selection = noted;
      LastKey = KeyEnter;
    }
  }
}

void PickTopic() {
  const std::int16_t noted = SelectedTopic;
  RunLinePhase(kTopicRow);
  if (LastKey == KeyEnter) {
    static const std::string title = Heb(" בחר את הנושא: ");
    ListTable list;
    list.count = ListCount(TopicCount);
    list.selection = &SelectedTopic;
    list.disabled = &DisabledTopics;
    list.box_left = 19;
    list.box_right = 62;
    list.title = title;
    list.draw_entry = DrawTitleEntry;
    list.titles = TopicTitles;
    RunListPhase(list);
  }
  RedrawLine(kTopicRow, TopicLabel(), TopicValue());
  if (SelectedTopic != noted) {
    BuildPassageTitles(SelectedTopic);
    SelectedPassage = 0;
  }
  RedrawLine(kPassageRow, PassageLabel(), PassageValue());
  BlinkUnset = true;
}

void PickPassage() {
  // Without a topic there are no passages: the line is passed over in the direction of travel.
  if (SelectedTopic == 0) return;
  RunLinePhase(kPassageRow);
  if (LastKey == KeyEnter) {
    static const std::string title = Heb(" בחר את הקטע: ");
    const int topic = std::clamp<int>(SelectedTopic, 0, kMaxTopics);
    ListTable list;
    list.count = ListCount(PassageCounts[topic]);
    list.selection = &SelectedPassage;
    list.disabled = &DisabledPassages[topic];
    list.box_left = 17;
    list.box_right = 64;
    list.title = title;
    list.draw_entry = DrawTitleEntry;
    list.titles = PassageTitles;
    RunListPhase(list);
  }
  RedrawLine(kPassageRow, PassageLabel(), PassageValue());
  BlinkUnset = true;
}

void PickCompletion() {
  RunLinePhase(kCompletionRow);
  if (LastKey == KeyEnter) {
    static const std::string title = Heb(" באיזה סוג של השלמה ברצונך לשחק? ");
    ListTable list;
    list.count = kCompletionTypes;
    list.selection = &SelectedCompletion;
    list.disabled = &DisabledCompletions;
    list.box_left = 19;
    list.box_right = 62;
    list.title = title;
    list.draw_entry = DrawCompletionEntry;
    RunListPhase(list);
  }
  SetForeground(kWhite);
  SetBackground(kBlack);
  ShowInfoLine(kCompletionRow, CompletionLabel(), CompletionValue());
  BlinkUnset = true;
}

void PickGuesses() {
  const std::int16_t noted = SelectedGuesses;
  bool opened = false;
  RunLinePhase(kGuessesRow);
  if (LastKey == KeyEnter) {
    const int first_enabled = FirstEnabled(DisabledGuesses, kMaxGuesses);
    for (;;) {
      ShowKeyHints(HintKind::kStrip);
      opened = true;
      if (first_enabled == 0) {
        // Nothing may be chosen: the numbers show grey until the pupil leaves the strip.
        DrawNumberStrip(kGuessesRow, GuessesLabel(), 0, 1, kMaxGuesses, DisabledGuesses);
        ReadMenuKey();
        if (LastKey == KeyEnter || LastKey == KeyEsc || LastKey == KeyDown || LastKey == KeyUp) {
          break;
        }
        continue;
      }
      // The strip may open on nothing chosen or on a number the teacher took away.
      if (SelectedGuesses < 1 || SelectedGuesses > kMaxGuesses ||
          DisabledGuesses.Contains(SelectedGuesses)) {
        SelectedGuesses = static_cast<std::int16_t>(first_enabled);
      }
      DrawNumberStrip(kGuessesRow, GuessesLabel(), SelectedGuesses, 1, kMaxGuesses,
                      DisabledGuesses);
      ReadMenuKey();
      // The strip runs from right to left: the left arrow goes to the higher number.
      do {
        if (LastKey == KeyLeft) ++SelectedGuesses;
        if (LastKey == KeyRight) --SelectedGuesses;
        if (SelectedGuesses > kMaxGuesses) SelectedGuesses = 1;
        if (SelectedGuesses < 1) SelectedGuesses = kMaxGuesses;
      } while (DisabledGuesses.Contains(SelectedGuesses));
      if (LastKey == KeyEsc) SelectedGuesses = noted;
      if (LastKey == KeyEnter || LastKey == KeyEsc || LastKey == KeyDown || LastKey == KeyUp ||
          StartRequested(LastKey)) {
        break;
      }
    }
  }
  if (LastKey == KeyEsc && opened) LastKey = 0;
  EraseFrame(10, 18, 70, 20, kBlack);
  ShowInfoLine(kGuessesRow, GuessesLabel(), GuessesValue());
}
