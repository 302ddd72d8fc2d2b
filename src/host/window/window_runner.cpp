// The window's runner: the window opened, the program run in it, the window closed at every end
// and the end messages printed after it.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"
#include "host/window/window_console.h"
#include "platform/exit_chain.h"

namespace {

WindowConsole console;
std::optional<ScaleMode> asked_scale;

ScaleMode ChosenScale() {
  if (asked_scale) return *asked_scale;
  const char* setting = std::getenv("ZIMRONA_SCALE");
  return setting != nullptr && std::string_view(setting) == "whole" ? ScaleMode::kWhole
                                                                    : ScaleMode::kSharp;
}

void CloseStep() {
  console.SetRunning(false);
  console.Close();
}

}  // namespace

void SetWindowScale(ScaleMode mode) {
  asked_scale = mode;
}

int RunInWindow(int (*program)()) {
  InstallWindowEndSignals();
  console.SetScaleMode(ChosenScale());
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
