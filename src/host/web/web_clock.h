// The timer's ticks and the speaker's sound on the web page (see web_clock.cpp).
#pragma once

// Called by the page's main loop before each game: the tick clock, the timer and the sound's voice
// as at load.
void ResetPageClock();
