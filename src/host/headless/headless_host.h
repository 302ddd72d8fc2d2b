// The headless console as a host of the game: the smallest set of pieces the hosts' runner needs.
// Nothing to take or give back, no signals, and the end messages left in the exit chain's list for
// the caller to read.
#pragma once

#include <string>
#include <vector>

#include "host/headless/headless_console.h"
#include "host/run/game_host.h"

class HeadlessHost : public GameHost {
 public:
  explicit HeadlessHost(HeadlessConsole& console) : console_(console) {}

  int Open() override { return 0; }
  ConsoleBackend& Console() override { return console_; }
  // The script ends a run by Halt (kHeadlessScriptEnded) whether it runs or not.
  void SetRunning(bool) override {}
  void GiveBack() override {}
  void ShowEndMessages(const std::vector<std::string>&) override {}

 private:
  HeadlessConsole& console_;
};
