// What a host gives the one runner of the game, and the runner itself. A host (the terminal, the
// window, the web page) supplies only its pieces: taking the screen and the keys, the console the
// game draws on, giving them back, and showing the end messages. The runner does the rest, the same
// for every host: the exit step, the console backend, catching the halt, the exit chain, the host's
// own end code and the end messages.
#pragma once

#include <string>
#include <vector>

#include "platform/console_backend.h"

class GameHost {
 public:
  virtual ~GameHost() = default;

  // 1. Called first, before anything of the game has run: takes the screen and the keys. Returns
  //    0, or the exit code when the game cannot run here, with the reason already given on
  //    standard error; then nothing else is called.
  virtual int Open() = 0;
  // 2. Called after a successful Open: the console the game is shown on until GiveBack.
  virtual ConsoleBackend& Console() = 0;
  // 3. Called with true just before the program starts and with false just before GiveBack: only
  //    while it is true may the host end the game itself, by Halt from inside one of the console's
  //    calls (a signal, a closed window).
  virtual void SetRunning(bool running) = 0;
  // 4. Gives the screen and the keys back as they were. Runs as the runner's exit step, which is
  //    installed before the program's own steps and so runs after them, at every end of the
  //    program; and once more when the program has returned, where it must do nothing. It may
  //    still draw through the console, but never halts.
  virtual void GiveBack() = 0;
  // 5. Read after GiveBack: the exit code the host ended the game with (128 + a signal, a closed
  //    window's 0 is no code), or 0 when the program's own code stands.
  virtual int EndCode() const { return 0; }
  // 6. Called last, once the screen is given back: the program's end messages ("ERROR!", an I/O
  //    error report), each with every control character shown as "?". By default a line each on
  //    standard output, where they stay readable after the game. A host that shows them on its own
  //    screen (the window) may keep that screen in GiveBack when there are messages, and give it
  //    back here instead.
  virtual void ShowEndMessages(const std::vector<std::string>& messages);
};

// Runs program (the whole game, which runs its exit chain before it returns) on host, in the order
// above, and returns the exit code: the host's refusal, the host's own end code, or the program's.
int RunOnHost(GameHost& host, int (*program)());
