// The timer's ticks and the speaker's sound on the web page (see web_clock.cpp).
#pragma once

// Called by the page's main loop before each game: the timer as at load with the page's ticks as
// its source, the sound's voice afresh, and a tone waking the page's sound when it sleeps.
void StartPageClock();
