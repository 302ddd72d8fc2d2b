// The timer's ticks and the speaker's sound on the web page (see web_clock.cpp).
#pragma once

// Called by the page's main loop before each game: the timer as at load with the page's ticks as
// its source, the sound's voice afresh, and a tone waking the page's sound when it sleeps.
void StartPageClock();
// Called by the page's console when the game sleeps (a delay): the game's own time for the
// speaker's changes moves on by exactly that much.
void PageSoundSlept(int milliseconds);
