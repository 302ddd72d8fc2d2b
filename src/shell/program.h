// The program's entry: start-up in its fixed order, then the main loop of settings screen, play
// and the replay question.
#pragma once

// Runs the whole game on the console backend set before; returns the exit code. The exit chain has
// run when it returns.
int RunZimrona();
// Puts every room's state back as it was before start-up, so that a test can run the whole program
// again in the same process.
void ResetAllRooms();
