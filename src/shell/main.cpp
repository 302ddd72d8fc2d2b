// Zimrona: a Hebrew letter-completion game for pupils. The program takes no arguments.
//
// The host of this program: the terminal shows the screen and gives the keys, a thread ticks the
// timer and SDL plays the speaker.
#include "host/audio/sdl_speaker.h"
#include "host/terminal/terminal_console.h"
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
