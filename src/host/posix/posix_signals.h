// The operating system's signals, as the terminal and the window take them.
#pragma once

// Called by a host at start: handler for signal_number, with no other signal blocked while it
// runs, and flags (SA_RESTART, SA_RESETHAND ...) as sigaction takes them.
void InstallSignalHandler(int signal_number, void (*handler)(int), int flags);
