// The timer chip's input clock. Its channels divide it: channel 0 into the ticks, channel 2 into
// the speaker's tone.
#pragma once

inline constexpr long kTimerClockHz = 1193180;
