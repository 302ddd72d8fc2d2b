/*
 * Holds what the four selection lines have in common: their labels and values, the reading of a
 * menu key, the hint line and the check on the start key. Selections are read from the game state
 * at each call, with 0 meaning not chosen. Keys travel through LastKey: the line phase reads one,
 * offers it to the start check, and leaves the key that ended it there for its caller.
 */
#include "menus/menu_keys.h"

#include "help/help_pages.h"
#include "platform/colours.h"
#include "platform/crt.h"
#include "state/game_state.h"
#include "stories/story_index.h"
#include "teacher/teacher_settings.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/saved_screen.h"
#include "ui/visual_order.h"

bool BlinkUnset = false;

void ResetMenus() {
  BlinkUnset = false;
}

namespace {

// An example written in reading order, as the pupil reads it.
FixedText<28> Example(std::string_view reading_order) {
  return FixedText<28>(Heb(reading_order));
}

}  // namespace

// Filled through Heb at start-up, so no static initialiser in another source file may rely on it.
const FixedText<28> CompletionExamples[kCompletionTypes + 1] = {
    FixedText<28>("____________________________"),
    Example("מעוניי▬ לשח▬ בהשלמ▬ מסו▬ ז▬."),
    Example("מ▬ו▬י▬ן ▬ש▬ק ▬ה▬ל▬ה ▬ס▬ג ▬ה."),
    Example("מ▬▬▬▬▬ן ל▬▬ק ב▬▬▬▬ה מ▬▬ג ▬▬."),
    Example("מ▬▬▬▬▬▬ ל▬▬▬ ב▬▬▬▬▬ מ▬▬▬ ז▬."),
    Example("מעוניין ▬▬▬▬ בהשלמה ▬▬▬▬ זה."),
    Example("▬▬▬▬▬▬ן ▬▬▬ק ▬▬▬▬▬ה ▬▬▬ג ▬ה."),
    Example("מעוניין ▬▬▬▬ ▬▬▬▬▬▬ ▬▬▬▬ ▬▬."),
    Example("▬▬▬▬▬▬▬ ▬▬▬▬ ▬▬▬▬▬▬ ▬▬▬▬ ▬▬."),
    // Every letter is hidden and shown as a blank: only the full stop is left.
    Example("                           ."),
};

namespace {

// A title of a table with entries 0 to 20; the filler for a number outside it.
std::string_view TitleAt(const TitleText (&titles)[kMaxTopics + 1], int index) {
  // Index 0 passes this check and gives the table's own entry 0; 21 or -1 would read outside the
  // array.
  if (index < 0 || index > kMaxTopics) return FillerTitle;
  return titles[index];
}

// The hint line and the start check both ask here, so the start key is named by the same rule that
// grants it.
bool AllSelectionsMade() {
  return SelectedTopic != 0 && SelectedPassage != 0 && SelectedCompletion != 0 &&
         SelectedGuesses != 0;
}

}  // namespace

const std::string& TopicLabel() {
  static const std::string label = Heb("הנושא");
  return label;
}
const std::string& PassageLabel() {
  static const std::string label = Heb("שם הקטע");
  return label;
}
const std::string& CompletionLabel() {
  static const std::string label = Heb("סוג ההשלמה");
  return label;
}
const std::string& GuessesLabel() {
  static const std::string label = Heb("מספר הניחושים בכל אות");
  return label;
}

std::string_view TopicValue() {
  return TitleAt(TopicTitles, SelectedTopic);
}
std::string_view PassageValue() {
  return TitleAt(PassageTitles, SelectedPassage);
}
std::string_view CompletionValue() {
  if (SelectedCompletion < 0 || SelectedCompletion > kCompletionTypes) return CompletionExamples[0];
  return CompletionExamples[SelectedCompletion];
}
std::string GuessesValue() {
  return SelectedGuesses == 0 ? std::string("__") : std::to_string(SelectedGuesses);
}

void ReadMenuKey() {
  for (;;) {
    WaitKey();
    if (LastKey != KeyF1) return;
    // Lives for one round of the loop, so the covered screen is back before the next key is
    // awaited.
    const SavedScreen saved;
    ShowHelp();
  }
}

void ShowKeyHints(HintKind kind) {
  static const std::string esc_piece = Heb("    eSc - יציאה");
  static const std::string start_piece = Heb("    ה - התחלת משחק");
  static const std::string kind_pieces[3] = {
      Heb("↑↓ - עבור סעיף    <─┘ - בחירה"),
      Heb("↑↓ - הזזת סמן    <─┘ - בחירה"),
      Heb("←→ - הזזת סמן    <─┘ - בחירה"),
  };
  static const std::string help_piece = Heb("F1 - הסבר   ");

  // Joined from left to right as the cells stand on the screen, so a reader coming from the right
  // meets F1 first and Esc last.
  std::string line = esc_piece;
  if (AllSelectionsMade()) line += start_piece;
  // The kinds count from 1 and the array from 0: kStrip, 3, takes piece 2.
  line += kind_pieces[static_cast<int>(kind) - 1];
  line += help_piece;

  SetForeground(kBlack);
  SetBackground(kYellow);
  MoveCursor(1, 25);
  ClearToLineEnd();
  // Centres by length: 60 characters start at 41 - 30 = column 11 and end at column 70.
  WriteAt(41 - static_cast<int>(line.size()) / 2, 25, line);
  MoveCursor(79, 25);
  if (TeacherFilePresent) ConsoleWrite("!");
  SetBackground(kBlack);
}

bool StartRequested(std::uint8_t key) {
  if (key != KeyStart) return false;
  // Asked before BlinkUnset, so a complete set of selections starts the game from an open list
  // too.
  if (AllSelectionsMade()) return true;
  if (!BlinkUnset) return false;
  const std::int16_t selections[4] = {SelectedTopic, SelectedPassage, SelectedCompletion,
                                      SelectedGuesses};
  const int rows[4] = {kTopicRow, kPassageRow, kCompletionRow, kGuessesRow};
  for (int i = 0; i < 4; ++i) {
    if (selections[i] == 0) BlinkLine(rows[i], true);
  }
  // Only looks for a key without taking it, so the next ReadMenuKey gets it.
  while (!KeyAvailable()) {
  }
  for (int row : rows) BlinkLine(row, false);
  return false;
}

void RunLinePhase(int row) {
  SetForeground(kYellow);
  DrawFrame(10, row - 1, 70, row + 1, kBlack);
  ShowKeyHints(HintKind::kLine);
  for (;;) {
    ReadMenuKey();
    const std::uint8_t key = LastKey;
    if (key == KeyEnter || key == KeyEsc || key == KeyDown || key == KeyUp) break;
    // After a refused start the loop goes on, and the key that stopped the blinking is handled as
    // the next one.
    if (StartRequested(key)) break;
  }
  EraseFrame(10, row - 1, 70, row + 1, kBlack);
}
