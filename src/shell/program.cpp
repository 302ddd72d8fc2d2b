#include "shell/program.h"

#include "menus/settings_screen.h"
#include "music/tune_player.h"
#include "platform/console_backend.h"
#include "platform/crt.h"
#include "platform/dos_files.h"
#include "platform/exit_chain.h"
#include "play/end_dialogs.h"
#include "play/play_loop.h"
#include "play/play_screen.h"
#include "puzzle/board.h"
#include "state/game_state.h"
#include "state/network_mode.h"
#include "stories/passage.h"
#include "stories/story_index.h"
#include "stories/story_store.h"
#include "teacher/teacher_settings.h"
#include "ui/keys.h"

namespace {

int asked_topic = 0;
int asked_passage = 0;

bool AskedChoiceOpen() {
  return asked_topic >= 1 && asked_topic <= TopicCount && !DisabledTopics.Contains(asked_topic) &&
         asked_passage >= 1 && asked_passage <= PassageCounts[asked_topic] &&
         asked_passage <= kMaxPassages && !DisabledPassages[asked_topic].Contains(asked_passage);
}

void StartUp() {
  // The run time and the console services are up before we get here; the tune player puts its
  // exit step in front of theirs.
  InstallTunePlayer();
  LoadStoryFile();
  SetBreakCheck(false);
  FileOpenMode = kOpenReadWrite;
  if (NetworkMode()) {
    FileOpenMode = kOpenReadOnlyDenyNone;
    SoundOn = false;
  } else {
    SoundOn = true;
  }
  BuildTopicIndex();
  TeacherFilePath = "teacher.def";
  if (NetworkMode()) {
    // Either folder may exist already, or the drive may be missing; the teacher file's own open
    // decides what happens next.
    DosMakeDirectory("W:\\qelt");
    DosMakeDirectory("W:\\qelt\\heb");
    TeacherFilePath = "W:\\qelt\\heb\\teacher.def";
  }
  LoadTeacherSettings();
  // The topic and passage searches run to their limits whatever the story file says.
  SelectedTopic = FirstEnabled(DisabledTopics, kMaxTopics);
  SelectedPassage =
      SelectedTopic == 0 ? 0 : FirstEnabled(DisabledPassages[SelectedTopic], kMaxPassages);
  SelectedCompletion = FirstEnabled(DisabledCompletions, kCompletionTypes);
  SelectedGuesses = FirstEnabled(DisabledGuesses, kMaxGuesses);
  if (AskedChoiceOpen()) {
    SelectedTopic = static_cast<std::int16_t>(asked_topic);
    SelectedPassage = static_cast<std::int16_t>(asked_passage);
  }
}

void MainLoop() {
  for (;;) {
    Score = 0;
    RunSettingsScreen();
    SetTextMode(1);
    if (LastKey == KeyEsc) {
      SetTextMode(3);
      return;
    }
    LoadPassage(SelectedTopic, SelectedPassage);
    HidePassageLetters();
    DrawPlayScreen();
    ClearWrongLetters();
    DrawWrongBox();
    if (PlayPassage()) continue;  // back to the menu
    if (AskReplay()) continue;    // the settings screen again, selections kept
    SetTextMode(3);
    ClearScreen();
    return;
  }
}

void ZimronaMain() {
  StartUp();
  MainLoop();
}

}  // namespace

void AskFirstChoice(int topic, int passage) {
  asked_topic = topic;
  asked_passage = passage;
}

int RunZimrona() {
  return RunWithExitChain(ZimronaMain);
}
