// The game's process on a machine of its own (the terminal and the window; the page has its own
// loop): the timer's thread and the speaker's sound live as long as the game, and the process ends
// with the game's exit code.
#pragma once

#include "host/run/game_host.h"

// Called by main once it has chosen the host: runs program on host through RunOnHost with the
// timer and the speaker going, then ends the process with the exit code.
[[noreturn]] void RunProcess(GameHost& host, int (*program)());

// Called by RunProcess as the program starts (and by the tests): the tick thread starts at once,
// and the audio of the speaker starts in the background so that it never delays the first screen.
// Without an audio device the game goes on silently.
void StartTimerAndSpeaker();
// Run once as an exit step of the program that RunProcess runs (and called by the tests): stops
// the tick thread and the audio. Safe to call more than once, and when nothing was started.
void StopTimerAndSpeaker();
// Called by RunProcess as its very last step: ends the process with the exit code. When the sound
// system hung and was left behind, the C library's own exit work (flushing every open file, the
// sound's among them) would wait on it for ever, so the process then ends without it.
[[noreturn]] void EndProcess(int code);
