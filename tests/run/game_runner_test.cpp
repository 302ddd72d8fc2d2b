// The one runner of every host: the order in which it calls a host's pieces, the codes it returns
// and the end messages it hands over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/headless/headless_console.h"
#include "host/run/game_host.h"
#include "platform/console_backend.h"
#include "platform/exit_chain.h"

namespace {

std::vector<std::string> calls;

// A whole run, ended by the program or by a halt alike: the give-back step runs in the chain after
// the program's own step, and once more (doing nothing) before the end messages.
const std::vector<std::string> kWholeRun = {"open",           "running",   "program",
                                            "program's step", "stopped",   "give back",
                                            "stopped",        "give back", "end messages"};

class RecordingHost : public GameHost {
 public:
  int refusal = 0;
  int end_code = 0;
  std::vector<std::string> shown;

  int Open() override {
    calls.push_back("open");
    return refusal;
  }
  ConsoleBackend& Console() override { return console_; }
  void SetRunning(bool running) override { calls.push_back(running ? "running" : "stopped"); }
  void GiveBack() override { calls.push_back("give back"); }
  int EndCode() const override { return end_code; }
  void ShowEndMessages(const std::vector<std::string>& messages) override {
    calls.push_back("end messages");
    shown = messages;
  }
  ConsoleBackend* console() { return &console_; }

 private:
  HeadlessConsole console_;
};

RecordingHost* host_in_use = nullptr;
bool backend_was_the_hosts = false;

void ProgramStep() {
  calls.push_back("program's step");
}

// As the game does: its own exit step, a message, and the chain run before it returns.
int OrdinaryProgram() {
  calls.push_back("program");
  backend_was_the_hosts = CurrentConsoleBackend() == host_in_use->console();
  InstallExitStep(ProgramStep);
  AddExitMessage("stories.dat: no such file in /tmp/\x1B[2Jx");
  return RunWithExitChain([] {}) + 5;
}

// A halt that no chain of the program's own catches.
int HaltingProgram() {
  calls.push_back("program");
  InstallExitStep(ProgramStep);
  Halt(7);
}

class GameRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    ClearExitMessages();
    host_in_use = &host;
    backend_was_the_hosts = false;
  }
  void TearDown() override {
    RunExitChain();
    ClearExitMessages();
    host_in_use = nullptr;
  }
  RecordingHost host;
};

TEST_F(GameRunner, CallsTheHostsPiecesInTheirOrderAndHandsOverPrintableMessages) {
  EXPECT_EQ(RunOnHost(host, OrdinaryProgram), 5);
  EXPECT_EQ(calls, kWholeRun);
  EXPECT_TRUE(backend_was_the_hosts);
  EXPECT_EQ(CurrentConsoleBackend(), nullptr);
  EXPECT_EQ(host.shown, std::vector<std::string>{"stories.dat: no such file in /tmp/?[2Jx"});
}

TEST_F(GameRunner, ARefusalIsTheCodeAndNothingElseRuns) {
  host.refusal = 3;
  EXPECT_EQ(RunOnHost(host, OrdinaryProgram), 3);
  EXPECT_EQ(calls, std::vector<std::string>{"open"});
  EXPECT_EQ(CurrentConsoleBackend(), nullptr);
}

TEST_F(GameRunner, AHaltThatEscapesTheProgramStillRunsTheChainBeforeTheScreenGoesBack) {
  EXPECT_EQ(RunOnHost(host, HaltingProgram), 7);
  EXPECT_EQ(calls, kWholeRun);
}

TEST_F(GameRunner, TheHostsOwnEndCodeTakesThePlaceOfTheProgramsOnly) {
  host.end_code = 130;  // a SIGINT
  EXPECT_EQ(RunOnHost(host, OrdinaryProgram), 130);
  host.end_code = 0;
  calls.clear();
  EXPECT_EQ(RunOnHost(host, OrdinaryProgram), 5);
}

}  // namespace
