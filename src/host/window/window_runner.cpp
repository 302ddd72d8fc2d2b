// The window's runner: the window opened, the program run in it, the window closed at every end
// and the end messages printed after it.
#include <cstdio>
#include <string>

#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"
#include "host/window/window_console.h"
#include "platform/exit_chain.h"

namespace {

WindowConsole console;

void CloseStep() {
  console.SetRunning(false);
  console.Close();
}

}  // namespace

int RunInWindow(int (*program)()) {
  InstallWindowEndSignals();
  std::string error;
  if (!console.Open(error)) {
    std::fprintf(stderr, "Zimrona cannot open its window: %s\n", error.c_str());
    return kNoWindowCode;
  }
  InstallExitStep(CloseStep);
  SetConsoleBackend(&console);
  int code = 0;
  console.SetRunning(true);
  try {
    code = program();
  } catch (const ProgramHalt& halt) {
    code = halt.code;
    RunExitChain();
  }
  CloseStep();  // at an ordinary end too (after a halt the chain ran it already: it does nothing)
  SetConsoleBackend(nullptr);
  if (console.EndCode() != 0) code = console.EndCode();
  PrintExitMessages(stdout);
  return code;
}
