/*
 * Returns the program's state to its start; the exit chain runs first, before the state its steps
 * may use is cleared.
 */
#include "menus/menu_keys.h"
#include "music/tune_player.h"
#include "platform/console_backend.h"
#include "platform/exit_chain.h"
#include "play/play_loop.h"
#include "puzzle/board.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "stories/stories_room.h"
#include "teacher/teacher_settings.h"

void ResetAllRooms() {
  RunExitChain();
  ClearExitMessages();
  ResetTunePlayer();
  ResetScreenUnit();
  ResetGameState();
  ResetStories();
  ResetBoard();
  ResetPlay();
  ResetMenus();
  ResetTeacherSettings();
}
