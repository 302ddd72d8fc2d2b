#include "platform/exit_chain.h"

#include <vector>

#include "platform/utf8.h"

namespace {
std::vector<ExitStep>& Chain() {
  static std::vector<ExitStep> chain;
  return chain;
}
HaltCleanup* innermost = nullptr;
// The innermost cleanup held when the runner that catches a halt now began: a halt undoes only
// what is held inside it.
const HaltCleanup* held_outside_runner = nullptr;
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
  while (innermost != nullptr && innermost != held_outside_runner) {
    HaltCleanup* cleanup = innermost;
    innermost = cleanup->below_;
    cleanup->undo_(cleanup->owner_);
  }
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

HaltCleanup::HaltCleanup(Undo undo, void* owner) : undo_(undo), owner_(owner), below_(innermost) {
  innermost = this;
}

HaltCleanup::~HaltCleanup() {
  // Scopes end inside out; one already undone by a halt is no longer held.
  if (innermost == this) innermost = below_;
}

const HaltCleanup* InnermostHaltCleanup() {
  return innermost;
}

int RunWithExitChain(void (*body)()) {
  int code = 0;
  const HaltCleanup* const outside = held_outside_runner;
  held_outside_runner = innermost;
  try {
    body();
  } catch (const ProgramHalt& halt) {
    code = halt.code;
  }
  held_outside_runner = outside;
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
