// The console a pupil sees: the cells drawn in a real terminal through ncursesw.
#pragma once

// Called by the program's entry. Checks that standard input and output are a terminal, takes the
// terminal (raw keys, alternate screen, no reordering of Hebrew), runs program, and gives the
// terminal back exactly as it was at every end, printing the exit messages on the restored screen.
// Returns the program's exit code (non-zero when there is no terminal).
int RunOnTerminal(int (*program)());
