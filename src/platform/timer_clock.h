// The timer chip's input clock, 1193180 Hz, as the old machine's tune player programs it (its
// 18.2 Hz is this divided by 65536). Its channels divide it: channel 0 into the ticks, channel 2
// into the speaker's tone.
#pragma once

inline constexpr long kTimerClockHz = 1193180;
