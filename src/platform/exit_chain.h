// The run time's chain of exit steps: every end of the program runs the steps, newest first, once
// each. Halt ends the program from anywhere by unwinding to the runner, which runs the chain.
#pragma once

#include <string>
#include <vector>

using ExitStep = void (*)();

// Thrown by Halt. Caught by RunWithExitChain, which runs the chain (once more when an exit step
// halts), and by the hosts' runner around the whole program, so that a halt that escapes it
// still runs the chain before the screen is given back.
struct ProgramHalt {
  int code;
};

// Called at start-up by the rooms that must tidy up at the end (console, tune player). The newest
// step runs first.
void InstallExitStep(ExitStep step);
// Ends the program with an exit code, from any depth: the exit chain runs before the runner
// returns the code.
[[noreturn]] void Halt(int code);
// Runs the steps newest first and empties the chain. Safe to call more than once.
void RunExitChain();
// Runs body; returns 0 when it returns, or the Halt code. The exit chain has run in both cases.
int RunWithExitChain(void (*body)());

// What a scope must undo even when the program halts from inside it: the cells a window covers, a
// file it opened. Its owner's destructor undoes it on an ordinary end. A halt undoes what is held
// inside the runner that will catch it, newest first, before it throws: the page's program runs no
// destructors on the way out (it catches only in the runners, which spares every call of the game
// the cost of a landing), and nothing of the frames it leaves outlives the throw there. The owner
// makes its undoing safe to come twice. Held on the stack only, one scope inside the other.
class HaltCleanup {
 public:
  using Undo = void (*)(void* owner);
  HaltCleanup(Undo undo, void* owner);
  ~HaltCleanup();
  HaltCleanup(const HaltCleanup&) = delete;
  HaltCleanup& operator=(const HaltCleanup&) = delete;

 private:
  friend void Halt(int code);
  Undo undo_;
  void* owner_;
  HaltCleanup* below_;
};
// The innermost cleanup held now (nullptr when none).
const HaltCleanup* InnermostHaltCleanup();

// A message the program gives as it ends ("ERROR!", a missing story file, an I/O error report),
// in UTF-8. The terminal prints these again after it has been given back, so they stay readable.
void AddExitMessage(std::string message);
const std::vector<std::string>& ExitMessages();
void ClearExitMessages();
// Read by the hosts' runner once the screen is given back: the messages, with every control
// character shown as "?" (a message may name a folder, whose bytes must not act on the terminal
// the game was started from, nor on the page).
std::vector<std::string> PrintableExitMessages();
