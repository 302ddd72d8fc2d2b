// The old video card's blinking, for every host that shows it: blinking characters (attribute bit
// 7) show their foreground for half of each 2 Hz period; the cursor's block shows for half of each
// 4 Hz period. Both start shown at time 0 of the host's own clock.
#pragma once

#include "platform/console_backend.h"

inline constexpr int kTextBlinkHalfMs = 250;
inline constexpr int kCursorBlinkHalfMs = 125;

struct BlinkPhase {
  bool text_shown = true;    // blinking characters show their foreground
  bool cursor_shown = true;  // the cursor's block is drawn (when the cursor is visible)
  bool operator==(const BlinkPhase&) const = default;
};

// Called by a host with its own monotonic clock in milliseconds.
BlinkPhase BlinkPhaseAt(long long now_ms);
// How long from now_ms until either phase turns over (1 to kCursorBlinkHalfMs).
int MsUntilBlinkChange(long long now_ms);
// How long from now_ms until the characters' phase turns over (1 to kTextBlinkHalfMs), for a host
// that draws the cursor without blinking it.
int MsUntilTextBlinkChange(long long now_ms);
// True when a cell of the view has attribute bit 7.
bool AnyBlinking(const ScreenView& view);
// True when the picture of the view depends on the blink phases: a visible cursor, or a cell with
// attribute bit 7.
bool ViewBlinks(const ScreenView& view);
