// Zimrona: a Hebrew letter-completion game for pupils. The program takes --window or --terminal,
// or nothing (on a web page, nothing).
//
// The entry only chooses the host and wires the game to it: in a browser, the web page; otherwise
// a window of its own or the terminal shows the screen and gives the keys, and the hosts' runner
// starts the timer and the speaker and ends the process.
#if defined(__EMSCRIPTEN__)

#include "host/web/web_main.h"
#include "shell/program.h"

int main() {
  RunOnWebPage(RunZimrona, ResetAllRooms, AskFirstChoice);
}

#else

#include <cstdio>
#include <string_view>
#include <vector>

#include "host/run/process_life.h"
#include "host/terminal/term_host.h"
#include "host/window/window_host.h"
#include "shell/host_choice.h"
#include "shell/program.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const HostChoice choice = ChooseHost(arguments, DisplayNamed(), StandardInputIsATerminal());
  if (!choice.refusal.empty()) {
    std::fputs(choice.refusal.c_str(), stderr);
    return choice.exit_code;
  }
  if (choice.scale) SetWindowScale(*choice.scale);
  RunProcess(choice.host == Host::kWindow ? WindowHost() : TerminalHost(), RunZimrona);
}

#endif
