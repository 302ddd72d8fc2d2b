// An end signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) ends the game through its exit steps with 128 +
// the signal, as in the terminal; the handler only records it. A stop (Ctrl-Z in the shell that
// started the game) keeps its ordinary effect: a window needs nothing given back.
#pragma once

// Called by the runner before the window opens.
void InstallWindowEndSignals();
// The first end signal that came, or 0; read by the window's waits on the main thread.
int WindowEndSignal();
// Called by the window once it can be woken, and with nullptr before it closes (waiting for a
// wake under way to end): wake is called on a thread of its own after each end signal.
void SetEndSignalWaker(void (*wake)());
