// The program's entry: start-up in its fixed order, then the main loop of settings screen, play
// and the replay question.
#pragma once

// Runs the whole game on the console backend set before; returns the exit code. The exit chain has
// run when it returns.
int RunZimrona();
// Puts every room's state back as it was before start-up, so that a test can run the whole program
// again in the same process: the exit chain is run and emptied, and the screen unit, the tune
// player, the game state, the stories, the board, play, the menus and the teacher settings start
// afresh. The machine beneath is the caller's and is left as it is: which timer gives the ticks,
// the environment block and the console backend.
void ResetAllRooms();
