#include "menus/settings_screen.h"


#include "menus/menu_keys.h"
#include "menus/pickers.h"
#include "menus/quit_question.h"
#include "platform/colours.h"
#include "platform/crt.h"
#include "state/game_state.h"
#include "stories/story_index.h"
#include "ui/boxes.h"
#include "ui/keys.h"

void RunSettingsScreen() {
  BlinkUnset = true;
  SetTextMode(3);
  SetCursorShape(16, 0);
  ClearScreen();
  DelayMs(100);
  // Keys typed while the screen is being built are thrown away (F9 among them still counts).
  while (KeyAvailable()) WaitKey();
  DelayMs(100);
  LastKey = 0;

  PutFillerTitles();
  ClearScreen();

  DrawTitleBlock(kBlack);

  SetForeground(kWhite);
  SetBackground(kBlack);
  ShowInfoLine(kTopicRow, TopicLabel(), TopicValue());
  BuildPassageTitles(SelectedTopic);
  ShowInfoLine(kPassageRow, PassageLabel(), PassageValue());
  ShowInfoLine(kGuessesRow, GuessesLabel(), GuessesValue());
  ShowInfoLine(kCompletionRow, CompletionLabel(), CompletionValue());

  int line = 1;
  for (;;) {
    switch (line) {
      case 1:
        PickTopic();
        break;
      case 2:
        PickPassage();
        break;
      case 3:
        PickCompletion();
        break;
      default:
        PickGuesses();
        break;
    }
    if (LastKey == KeyDown) ++line;
    if (LastKey == KeyUp) --line;
    if (line == 5) line = 1;
    if (line == 0) line = 4;
    // The question leaves its answer in LastKey; the caller is told only "leave" or "stay".
    if (LastKey == KeyEsc) LastKey = AskQuit() ? KeyEsc : 0;
    if (StartRequested(LastKey) || LastKey == KeyEsc) return;
  }
}
