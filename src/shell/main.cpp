// Zimrona: a Hebrew letter-completion game for pupils. The program takes --window or --terminal,
// or nothing (on a web page, nothing).
//
// The host of this program: in a browser, the web page; otherwise a window of its own or the
// terminal shows the screen and gives the keys, a thread ticks the timer and SDL plays the speaker.
#if defined(__EMSCRIPTEN__)

#include "host/web/web_main.h"

int main() {
  RunOnWebPage();
}

#else

#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "host/audio/sdl_speaker.h"
#include "host/terminal/terminal_console.h"
#include "host/window/window_console.h"
#include "shell/host_choice.h"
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

int main(int argc, char** argv) {
  KeepToTheSessionsOwnBus();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const HostChoice choice = ChooseHost(arguments, DisplayNamed(), isatty(STDIN_FILENO) != 0);
  if (!choice.refusal.empty()) {
    std::fputs(choice.refusal.c_str(), stderr);
    return choice.exit_code;
  }
  if (choice.scale) SetWindowScale(*choice.scale);
  EndProcess(choice.host == Host::kWindow ? RunInWindow(RunWithTimerAndSpeaker)
                                          : RunOnTerminal(RunWithTimerAndSpeaker));
}

#endif
