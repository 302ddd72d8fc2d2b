// The console a pupil sees: the cells drawn in a real terminal through ncursesw. The terminal's
// pieces for the hosts' runner.
#pragma once

#include "host/run/game_host.h"

// Read by the program's entry, to choose a host: standard input is a terminal.
bool StandardInputIsATerminal();

// Given by the program's entry to the runner. Its Open checks that standard input and output are
// a terminal and takes it (raw keys, alternate screen, no reordering of Hebrew); its GiveBack
// gives the terminal back exactly as it was, so that the end messages print on the restored
// screen. A refusal (no terminal, a terminal type it cannot use) gives exit code 1.
GameHost& TerminalHost();
