#include "platform/exit_chain.h"

#include <vector>

#include "platform/utf8.h"

namespace {
std::vector<ExitStep>& Chain() {
  static std::vector<ExitStep> chain;
  return chain;
}
std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}
}  // namespace

void AddExitMessage(std::string message) {
  Messages().push_back(std::move(message));
}
const std::vector<std::string>& ExitMessages() {
  return Messages();
}
void ClearExitMessages() {
  Messages().clear();
}

void InstallExitStep(ExitStep step) {
  Chain().push_back(step);
}

void Halt(int code) {
  throw ProgramHalt{code};
}

void RunExitChain() {
  auto& chain = Chain();
  while (!chain.empty()) {
    ExitStep step = chain.back();
    chain.pop_back();
    step();
  }
}

int RunWithExitChain(void (*body)()) {
  int code = 0;
  try {
    body();
  } catch (const ProgramHalt& halt) {
    code = halt.code;
  }
  // A step that halts again (an exit step should not) must not lose the first code.
  try {
    RunExitChain();
  } catch (const ProgramHalt&) {
    RunExitChain();
  }
  return code;
}

std::vector<std::string> PrintableExitMessages() {
  std::vector<std::string> printable;
  for (const std::string& message : ExitMessages()) printable.push_back(PrintableUtf8(message));
  return printable;
}
