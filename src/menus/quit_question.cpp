/*
 * Draws a question box over the current screen, waits for one of three answer keys and reports
 * whether it was yes.
 */
#include "menus/quit_question.h"

#include <string>

#include "platform/colours.h"
#include "platform/crt.h"
#include "state/game_state.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/saved_screen.h"
#include "ui/visual_order.h"

bool AskQuit() {
  static const std::string question = Heb("מעוניין לצאת מהמשחק? (כ\\ל)");
  {
    // Its block closes before the return, so the covered cells are back when the caller acts on
    // the answer.
    const SavedScreen saved;
    SetForeground(kWhite);
    DrawBox(21, 10, 59, 14, kBlue);
    SetBackground(kBlue);
    WriteAt(27, 12, question);
    // F1 gives no help here; every key but the answers is ignored.
    do {
      WaitKey();
    } while (LastKey != KeyEsc && LastKey != KeyYes && LastKey != KeyNo);
  }
  return LastKey == KeyYes;
}
