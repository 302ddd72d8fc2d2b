// The console a pupil sees: the terminal taken, the program run, the terminal given back exactly as
// it was, and the start and end messages around it.
#include "host/terminal/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/terminal/term_console.h"
#include "host/terminal/term_signals.h"
#include "platform/console_backend.h"
#include "platform/exit_chain.h"
#include "platform/utf8.h"

namespace {

void GiveBackStep() {
  // The last screen the program made (blank after an ordinary end) is shown before the terminal
  // goes back: a terminal without an alternate screen keeps it. No signal may halt us from here.
  Terminal().SetRunning(false);
  PresentScreen();
  Terminal().GiveBack();
}

// The codeset must be UTF-8 before the screen starts, or ncursesw draws Hebrew and frames blank.
void FixLocale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) return;
  }
}

}  // namespace

int RunOnTerminal(int (*program)()) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs(
        "Zimrona needs a terminal: standard input and output must both be a terminal of at "
        "least 80x25.\n",
        stderr);
    return 1;
  }
  FixLocale();
  InstallTermSignals();
  if (!Terminal().Take()) {
    const char* term = std::getenv("TERM");
    std::fprintf(stderr,
                 "Zimrona cannot use this terminal: the terminal type \"%s\" %s "
                 "(try TERM=xterm-256color).\n",
                 PrintableUtf8(term != nullptr ? term : "").c_str(),
                 Terminal().NoCursorAddress() ? "cannot place the cursor" : "is unknown here");
    return 1;
  }
  // Libraries (the sound system's among them) may complain on stderr; on the game's own terminal
  // that would scribble over the screen, so their words go nowhere while the game runs.
  int saved_stderr = -1;
  if (isatty(STDERR_FILENO) != 0) {
    saved_stderr = ::dup(STDERR_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      ::dup2(null_fd, STDERR_FILENO);
      ::close(null_fd);
    }
  }
  InstallExitStep(GiveBackStep);
  SetConsoleBackend(&Terminal());
  int code = 0;
  Terminal().SetRunning(true);
  try {
    code = program();
  } catch (const ProgramHalt& halt) {
    code = halt.code;
    RunExitChain();
  }
  GiveBackStep();  // at an ordinary end too (the chain ran it already after a halt: it does
                   // nothing)
  SetConsoleBackend(nullptr);
  if (saved_stderr >= 0) {
    ::dup2(saved_stderr, STDERR_FILENO);
    ::close(saved_stderr);
  }
  if (Terminal().EndCode() != 0) code = Terminal().EndCode();
  PrintExitMessages(stdout);
  return code;
}
