#include <cstdio>

#include "host/run/game_host.h"
#include "platform/exit_chain.h"

namespace {

GameHost* running_host = nullptr;

void GiveBackStep() {
  // A program that left its chain unrun leaves this step behind for a later run of the chain.
  if (running_host == nullptr) return;
  // No signal or closed window may halt the game from here on.
  running_host->SetRunning(false);
  running_host->GiveBack();
}

}  // namespace

void GameHost::ShowEndMessages(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

int RunOnHost(GameHost& host, int (*program)()) {
  if (const int refused = host.Open(); refused != 0) return refused;
  running_host = &host;
  InstallExitStep(GiveBackStep);
  SetConsoleBackend(&host.Console());
  int code = 0;
  host.SetRunning(true);
  try {
    code = program();
  } catch (const ProgramHalt& halt) {
    // A halt that escaped the program still runs the chain before the screen is given back.
    code = halt.code;
    RunExitChain();
  }
  GiveBackStep();  // at an ordinary end too (the chain ran it already: it does nothing)
  SetConsoleBackend(nullptr);
  running_host = nullptr;
  if (host.EndCode() != 0) code = host.EndCode();
  host.ShowEndMessages(PrintableExitMessages());
  return code;
}
