/*
 * Plays a script of keys to the program on a virtual clock, which moves only when the program
 * waits or sleeps. Each key is stored with the pause before it; a wait spends that pause within
 * its timeout, then records the screen and hands over one key. Once the script has run out, the
 * waits add up until the run is halted.
 */
#include "host/headless/headless_console.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/exit_chain.h"

namespace {
// A program that still waits this long after its script ended is stopped, so no test hangs.
constexpr long long kIdleLimitMs = 60'000;
}  // namespace

std::string ScreenShot::Row(int row, int first, int last) const {
  if (last == 0) last = columns;
  std::string out;
  for (int c = first; c <= last; ++c) out.push_back(static_cast<char>(Char(c, row)));
  return out;
}

void HeadlessConsole::AddKey(std::uint8_t ch) {
  script_.push_back(Step{PcKey{ch, 0}, pending_pause_});
  pending_pause_ = 0;
}

void HeadlessConsole::AddExtendedKey(std::uint8_t scan_code) {
  script_.push_back(Step{PcKey{0, scan_code}, pending_pause_});
  pending_pause_ = 0;
}

void HeadlessConsole::AddKeys(std::string_view bytes) {
  for (char c : bytes) AddKey(static_cast<std::uint8_t>(c));
}

void HeadlessConsole::AddPause(int milliseconds) {
  // Pauses in a row add up: 200 and then 300 hold the next key back 500 ms.
  pending_pause_ += milliseconds;
}

ScreenShot HeadlessConsole::Shot() {
  ScreenShot shot;
  std::memcpy(shot.cells.data(), ScreenMemory, shot.cells.size());
  shot.columns = ScreenColumns();
  shot.cursor_column = CursorColumn();
  shot.cursor_row = CursorRow();
  shot.cursor_visible = CursorVisible();
  return shot;
}

void HeadlessConsole::Present(const ScreenView& /*view*/) {}

void HeadlessConsole::Advance(long long milliseconds) {
  if (milliseconds <= 0) return;
  now_ms_ += milliseconds;
  if (listener_) listener_(now_ms_);
}

void HeadlessConsole::WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) {
  if (!keys.empty()) return;
  if (next_ == script_.size()) {
    Advance(timeout_ms);
    idle_ms_ += timeout_ms;
    if (idle_ms_ >= kIdleLimitMs) Halt(kHeadlessScriptEnded);
    return;
  }
  Step& step = script_[next_];
  if (step.pause_ms > 0) {
    // With 500 ms of pause and a timeout of 200, three calls pass 200, 200 and 100 ms, and the
    // third delivers the key.
    const int wait = std::min(step.pause_ms, timeout_ms);
    Advance(wait);
    step.pause_ms -= wait;
    if (step.pause_ms > 0) return;
  }
  ScreenShot shot = Shot();
  shot.time_ms = now_ms_;
  shots_.push_back(shot);
  keys.push_back(step.key);
  ++next_;
}

void HeadlessConsole::Sleep(int milliseconds) {
  Advance(milliseconds);
  if (next_ < script_.size()) {
    Step& step = script_[next_];
    // Time slept counts against the next key's pause; any excess is not carried over to later
    // keys.
    step.pause_ms = std::max(0, step.pause_ms - milliseconds);
  }
}
