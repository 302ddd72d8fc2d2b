// Zimrona: a Hebrew letter-completion game for pupils. The program takes no arguments.
#include "platform/pc_timer.h"
#include "platform/terminal_console.h"
#include "shell/program.h"

namespace {

// The timer ticks and the speaker live as long as the game; the audio starts in the background,
// so it never holds up the first screen.
int RunWithTimerAndSpeaker() {
  StartTimerAndSpeaker();
  const int code = RunZimrona();
  StopTimerAndSpeaker();
  return code;
}

}  // namespace

int main() {
  EndProcess(RunOnTerminal(RunWithTimerAndSpeaker));
}
