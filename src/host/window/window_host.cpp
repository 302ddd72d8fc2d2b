// The window's pieces for the hosts' runner: the window opened with its end signals, and closed.
#include "host/window/window_host.h"

#include <cstdio>
#include <string>

#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"

namespace {

class WindowPieces : public GameHost {
 public:
  int Open() override;
  ConsoleBackend& Console() override { return console_; }
  void SetRunning(bool running) override { console_.SetRunning(running); }
  void GiveBack() override { console_.Close(); }
  int EndCode() const override { return console_.EndCode(); }

 private:
  WindowConsole console_;
};

int WindowPieces::Open() {
  InstallWindowEndSignals();
  std::string error;
  if (!console_.Open(error)) {
    std::fprintf(stderr, "Zimrona cannot open its window: %s\n", error.c_str());
    return kNoWindowCode;
  }
  return 0;
}

WindowPieces pieces;

}  // namespace

GameHost& WindowHost() {
  return pieces;
}
