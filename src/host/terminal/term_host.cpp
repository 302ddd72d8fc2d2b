// The terminal's pieces for the hosts' runner: the terminal taken, with the words when it cannot
// be, and given back exactly as it was.
#include "host/terminal/term_host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/terminal/private/term_console.h"
#include "host/terminal/private/term_signals.h"
#include "platform/console_backend.h"
#include "platform/utf8.h"

namespace {

// The codeset must be UTF-8 before the screen starts, or ncursesw draws Hebrew and frames blank.
void FixLocale() {
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr) return;
  }
}

class TerminalPieces : public GameHost {
 public:
  int Open() override;
  ConsoleBackend& Console() override { return Terminal(); }
  void SetRunning(bool running) override { Terminal().SetRunning(running); }
  void GiveBack() override;
  int EndCode() const override { return Terminal().EndCode(); }

 private:
  int saved_stderr_ = -1;
};

int TerminalPieces::Open() {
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
  if (isatty(STDERR_FILENO) != 0) {
    saved_stderr_ = ::dup(STDERR_FILENO);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd >= 0) {
      ::dup2(null_fd, STDERR_FILENO);
      ::close(null_fd);
    }
  }
  return 0;
}

void TerminalPieces::GiveBack() {
  // The last screen the program made (blank after an ordinary end) is shown before the terminal
  // goes back: a terminal without an alternate screen keeps it.
  PresentScreen();
  Terminal().GiveBack();
  if (saved_stderr_ >= 0) {
    ::dup2(saved_stderr_, STDERR_FILENO);
    ::close(saved_stderr_);
    saved_stderr_ = -1;
  }
}

TerminalPieces pieces;

}  // namespace

bool StandardInputIsATerminal() {
  return isatty(STDIN_FILENO) != 0;
}

GameHost& TerminalHost() {
  return pieces;
}
