// The window's pieces for the hosts' runner: the window opened with its end signals, and closed.
#include "host/window/window_host.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"
#include "platform/exit_chain.h"

namespace {

std::optional<ScaleMode> asked_scale;

ScaleMode ChosenScale() {
  if (asked_scale) return *asked_scale;
  const char* setting = std::getenv("ZIMRONA_SCALE");
  return setting != nullptr && std::string_view(setting) == "whole" ? ScaleMode::kWhole
                                                                    : ScaleMode::kSharp;
}

class WindowPieces : public GameHost {
 public:
  int Open() override;
  ConsoleBackend& Console() override { return console_; }
  void SetRunning(bool running) override { console_.SetRunning(running); }
  // With end messages to show, the window stays open for them; ShowEndMessages closes it.
  void GiveBack() override {
    if (ExitMessages().empty() || !console_.CanShowMessages()) console_.Close();
  }
  // On standard error, where a log or a terminal keeps them, and in the window.
  void ShowEndMessages(const std::vector<std::string>& messages) override;
  int EndCode() const override { return console_.EndCode(); }

 private:
  WindowConsole console_;
};

int WindowPieces::Open() {
  InstallWindowEndSignals();
  console_.SetScaleMode(ChosenScale());
  std::string error;
  if (!console_.Open(error)) {
    std::fprintf(stderr, "Zimrona cannot open its window: %s\n", error.c_str());
    return kNoWindowCode;
  }
  return 0;
}

void WindowPieces::ShowEndMessages(const std::vector<std::string>& messages) {
  for (const std::string& message : messages) {
    std::fputs(message.c_str(), stderr);
    std::fputc('\n', stderr);
  }
  std::fflush(stderr);
  console_.ShowMessagesUntilKey(messages);
  console_.Close();
}

WindowPieces pieces;

}  // namespace

void SetWindowScale(ScaleMode mode) {
  asked_scale = mode;
}

GameHost& WindowHost() {
  return pieces;
}
