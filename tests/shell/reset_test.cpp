// Whole-program runs follow one another in one process: every room's state must start afresh.
#include <gtest/gtest.h>

#include <functional>

#include "menus/menu_keys.h"
#include "music/music_string.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "play/play_loop.h"
#include "play/play_screen.h"
#include "play/word_navigation.h"
#include "puzzle/board.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "stories/story_index.h"
#include "stories/story_store.h"
#include "teacher/teacher_settings.h"

namespace {

// Each case disturbs one piece of global state, checks that the change shows, calls ResetAllRooms
// and checks that the starting value is back. The cases share the process's globals and run in
// table order, so each one relies on the resets before it. State that a new room adds is covered
// only once it has a row here.
TEST(ResetAllRooms, EveryRoomStartsAfresh) {
  struct Case {
    const char* name;
    std::function<void()> change;
    // True when the state holds its starting value, which is not zero for each row: the right edge
    // goes back to kStartRightEdge and the text attribute to 0x07. Some rows also look at a
    // neighbour that the change leaves alone, as the scores row does with HiddenLeft.
    std::function<bool()> as_before_start_up;
  };
  const Case cases[] = {
      {"selections", [] { SelectedGuesses = 3; }, [] { return SelectedGuesses == 0; }},
      {"story store", [] { StoryLineCount = 3; }, [] { return StoryLineCount == 0; }},
      {"story index", [] { TopicCount = 2; }, [] { return TopicCount == 0; }},
      {"filler titles", [] { PutFillerTitles(); },
       [] { return TopicTitles[0].size() == 0 && PassageTitles[0].size() == 0; }},
      {"passage", [] { PassageLineCount = 4; }, [] { return PassageLineCount == 0; }},
      {"board", [] { MaskedLines[1] = "x"; }, [] { return MaskedLines[1].size() == 0; }},
      {"wrong letters", [] { WrongCount = 2; }, [] { return WrongCount == 0; }},
      {"wrong history", [] { WrongHistory[1][1] = "a"; },
       [] { return WrongHistory[1][1].size() == 0; }},
      {"scores", [] { MaxScore = 40; }, [] { return MaxScore == 0 && HiddenLeft == 0; }},
      {"play cursor", [] { CursorLine = 3; }, [] { return CursorLine == 0 && CursorCol == 0; }},
      {"right edge", [] { RightEdge = 35; }, [] { return RightEdge == kStartRightEdge; }},
      {"menus", [] { BlinkUnset = true; }, [] { return !BlinkUnset; }},
      {"tune player", [] { TuneState.muted = true; }, [] { return !TuneState.muted; }},
      {"screen unit", [] { TextAttribute = 0x1E; }, [] { return TextAttribute == 0x07; }},
      {"exit messages", [] { AddExitMessage("ERROR!"); }, [] { return ExitMessages().empty(); }},
      {"teacher settings", [] { TeacherFilePresent = true; }, [] { return !TeacherFilePresent; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    // Guards the row itself: if the change happened to set the starting value, the check after the
    // reset would pass even if the reset did nothing.
    EXPECT_FALSE(c.as_before_start_up());
    ResetAllRooms();
    EXPECT_TRUE(c.as_before_start_up());
  }
}

}  // namespace
