// The program's calls into the window: a new screen, a wait for keys, a pause. Each waits on SDL's
// events, waking for the blink's turns.
#include <algorithm>

#include "host/posix/monotonic_clock.h"
#include "host/window/private/window_backend.h"

int WindowConsole::UntilBlinkChange() const {
  if (!have_view_ || !ViewBlinks(view_)) return kNoBlinkMs;
  // One past the turn, so that the phase has turned when we look.
  return MsUntilBlinkChange(MonotonicNowMs() - blink_start_ms_) + 1;
}

void WindowConsole::Present(const ScreenView& view) {
  view_ = view;
  have_view_ = true;
  CheckSignals();
  Draw();
}

void WindowConsole::WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) {
  CheckSignals();
  // The program asks again only after it has drawn what a key changed: a key that changed
  // nothing has no frame to time.
  if (typed_.empty()) key_ns_ = -1;
  const long long deadline = MonotonicNowMs() + timeout_ms;
  for (;;) {
    if (!typed_.empty()) {
      keys.insert(keys.end(), typed_.begin(), typed_.end());
      typed_.clear();
      return;
    }
    const long long left = deadline - MonotonicNowMs();
    if (left <= 0 && timeout_ms > 0) return;
    Wait(static_cast<int>(std::clamp<long long>(left, 0, UntilBlinkChange())));
    Draw();
    if (typed_.empty() && left <= 0) return;
  }
}

void WindowConsole::CollectKeys(std::deque<PcKey>& keys) {
  CheckSignals();
  Wait(0);  // the keys typed since the last look, without waiting
  keys.insert(keys.end(), typed_.begin(), typed_.end());
  typed_.clear();
}

void WindowConsole::Sleep(int milliseconds) {
  const long long deadline = MonotonicNowMs() + milliseconds;
  for (;;) {
    const long long left = deadline - MonotonicNowMs();
    if (left <= 0) return;
    Wait(static_cast<int>(std::min<long long>(left, UntilBlinkChange())));
    Draw();
  }
}
