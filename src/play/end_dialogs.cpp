/*
 * Shows two small boxes over the play screen and reads keys through WaitKey and LastKey until one
 * settles the answer. The menu moves a highlight over its items and acts on the chosen one, while
 * the question accepts only its two answer keys.
 */
#include "play/end_dialogs.h"

#include <string>

#include "music/tune_player.h"
#include "platform/colours.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "state/game_state.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/saved_screen.h"
#include "ui/visual_order.h"

namespace {

constexpr int kMenuColumn = 14;
constexpr int kMenuFirstRow = 14;
constexpr int kMenuItems = 3;
constexpr std::uint8_t kHighlight = Attribute(kDarkGrey, kLightGrey);
constexpr std::uint8_t kPlain = Attribute(kWhite, kBlack);

}  // namespace

bool EndMenu() {
  static const std::string items[kMenuItems] = {
      Heb("  חזרה לתפריט "),
      Heb("     המשך     "),
      Heb("יציאה מן המשחק"),
  };
  SavedScreen saved;
  SetForeground(kWhite);
  DrawBox(12, 13, 29, 17, kBlack);
  for (int i = 0; i < kMenuItems; ++i) {
    WriteAt(kMenuColumn, kMenuFirstRow + i, items[i]);
  }

  int selected = 2;  // "continue", so a stray Enter resumes play
  do {
    // selected runs from 1 to 3, which lands on rows 14 to 16, where the items were written.
    SetCellAttribute(16, selected + 13, 13, kHighlight);
    WaitKey();
    SetCellAttribute(16, selected + 13, 13, kPlain);
    if (LastKey == KeyUp) --selected;
    if (LastKey == KeyDown) ++selected;
    // Up from item 1 gives 0 and wraps to 3; Down from item 3 gives 4 and wraps to 1.
    if (selected < 1) selected = kMenuItems;
    if (selected > kMenuItems) selected = 1;
  } while (LastKey != KeyEnter && LastKey != KeyEsc);

  saved.Restore();
  // Tested before the selection, so Esc resumes play even with the exit item highlighted.
  if (LastKey == KeyEsc) return false;
  if (selected == 3) {
    SetTextMode(3);
    Halt(0);
  }
  return selected == 1;
}

bool AskReplay() {
  static const std::string question = Heb("לשחק שוב? (כ\\ל)");
  PlayTune(ReplayTune, 1);
  const SavedScreen saved;
  SetForeground(kWhite);
  DrawBox(1, 23, 17, 25, kBlack);
  WriteAt(2, 24, question);
  do {
    WaitKey();
  } while (LastKey != KeyYes && LastKey != KeyNo);
  // The tune was started without waiting for its end, so it may still be sounding when the answer
  // comes.
  StopTune();
  return LastKey == KeyYes;
}
