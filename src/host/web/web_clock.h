// The timer's ticks and the speaker's sound on the web page (see web_clock.cpp).
#pragma once

// Called by the page's main loop before each game: the tick clock, the timer and the sound's voice
// as at load.
void ResetPageClock();
// Read by the page's waits: how often the page's timer must run the ticks now (the tune player's
// rate while a tune plays; otherwise rarely, since the system clock's ticks can run in arrears).
int PageTimerPeriodMs();
// Called by the page's main loop once: a tone wakes the page's sound when it has gone to sleep.
void StartPageSound();
