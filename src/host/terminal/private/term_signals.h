// Signals while the game holds the terminal. The handlers only record what came and wake the
// terminal's wait through a pipe; the terminal console acts on it in normal context, where it may
// end the game through the exit chain. Crash signals are the exception: they give the terminal
// back at once, with async-signal-safe writes, and then let the signal end the process.
#pragma once

#include <termios.h>

#include <string>

// Called by the terminal host's Open before ncurses and the sound start, so that neither puts its
// own handlers in the way. Safe to call more than once.
void InstallTermSignals();
// The pipe end that becomes readable when a signal came; for poll.
int TermSignalFd();
// Empties the pipe after poll saw it readable.
void DrainTermSignalFd();
// SIGTERM, SIGINT, SIGHUP or SIGQUIT once, the first time it is asked; 0 otherwise.
int TakeEndSignal();
// True once after each SIGTSTP from outside (a job-control stop).
bool TakeStopRequest();
// True once after each SIGCONT.
bool TakeContinued();
// True once after each SIGWINCH.
bool TakeResize();
// What a crash signal writes to the terminal and the modes it restores while the terminal is ours
// (taken true); nothing when it is not.
void SetCrashRestore(const std::string& bytes, const termios& modes);
// What puts the terminal's cursor shape back, written first by a crash, only once the game has
// changed the shape (changed true) and until it was put back (changed false).
void SetCrashCursorRestore(const std::string& bytes);
void SetCursorShapeChanged(bool changed);
void SetTerminalTaken(bool taken);
