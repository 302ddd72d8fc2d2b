// The smallest console, and the worked example of a host (see src/host/README.md): no screen,
// keys from a script, a virtual clock. It records the screen each time the program takes a key,
// so that the tests can check what the pupil saw at every step. Standard C++ only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/console_backend.h"
#include "platform/crt.h"

// The exit code with which a headless run ends when its key script has run out and the program
// went on waiting for a minute of virtual time.
inline constexpr int kHeadlessScriptEnded = 199;

// What the screen showed at one moment.
struct ScreenShot {
  std::array<std::uint8_t, kScreenMemoryBytes> cells{};
  int columns = 80;
  int cursor_column = 1;
  int cursor_row = 1;
  bool cursor_visible = true;
  long long time_ms = 0;

  std::uint8_t Char(int column, int row) const {
    return cells[static_cast<std::size_t>(2 * ((row - 1) * columns + column - 1))];
  }
  std::uint8_t Attribute(int column, int row) const {
    return cells[static_cast<std::size_t>(2 * ((row - 1) * columns + column - 1) + 1)];
  }
  // The bytes of a row from column first to column last.
  std::string Row(int row, int first = 1, int last = 0) const;
};

class HeadlessConsole : public ConsoleBackend {
 public:
  // Keys of the script, in order. A pause lets virtual time pass before the next key arrives.
  void AddKey(std::uint8_t ch);
  void AddExtendedKey(std::uint8_t scan_code);
  void AddKeys(std::string_view bytes);  // each byte one key
  void AddPause(int milliseconds);
  bool ScriptDone() const { return next_ == script_.size(); }

  // The screen as it stood each time a key was handed to the program, before it acted on it.
  const std::vector<ScreenShot>& ShotsAtKeys() const { return shots_; }
  // The screen now.
  static ScreenShot Shot();

  long long NowMs() const { return now_ms_; }
  // Called with the new virtual time whenever it moves on (the tune player's ticks follow it).
  void SetTimeListener(std::function<void(long long now_ms)> listener) {
    listener_ = std::move(listener);
  }
  int Beeps() const { return beeps_; }

  void Present(const ScreenView& view) override;
  void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) override;
  void Sleep(int milliseconds) override;
  void Beep() override { ++beeps_; }

 private:
  struct Step {
    PcKey key;
    int pause_ms = 0;  // virtual time that must pass first
  };
  void Advance(long long milliseconds);

  std::vector<Step> script_;
  std::size_t next_ = 0;
  int pending_pause_ = 0;
  long long now_ms_ = 0;
  long long idle_ms_ = 0;
  int beeps_ = 0;
  std::vector<ScreenShot> shots_;
  std::function<void(long long)> listener_;
};
