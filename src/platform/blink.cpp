#include "platform/blink.h"

#include <cstdint>

BlinkPhase BlinkPhaseAt(long long now_ms) {
  if (now_ms < 0) now_ms = 0;
  return BlinkPhase{(now_ms / kTextBlinkHalfMs) % 2 == 0, (now_ms / kCursorBlinkHalfMs) % 2 == 0};
}

int MsUntilBlinkChange(long long now_ms) {
  if (now_ms < 0) now_ms = 0;
  // The text's half period is a whole number of the cursor's, so the cursor's edges are all of
  // them.
  static_assert(kTextBlinkHalfMs % kCursorBlinkHalfMs == 0);
  return static_cast<int>(kCursorBlinkHalfMs - now_ms % kCursorBlinkHalfMs);
}

int MsUntilTextBlinkChange(long long now_ms) {
  if (now_ms < 0) now_ms = 0;
  return static_cast<int>(kTextBlinkHalfMs - now_ms % kTextBlinkHalfMs);
}

bool AnyBlinking(const ScreenView& view) {
  const int cells = ViewColumns(view) * kScreenRows;
  for (int i = 0; i < cells; ++i) {
    if ((view.cells[2 * i + 1] & kBlinkAttribute) != 0) return true;
  }
  return false;
}

bool ViewBlinks(const ScreenView& view) {
  return view.cursor_visible || AnyBlinking(view);
}
