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
// A host may ask for the topic and passage chosen at the next start-ups (the web page's workshop
// plays the passage a teacher is writing); start-up takes them only when the story file has them
// and the teacher file leaves them open. 0, 0 asks for nothing: the first open ones, as always.
void AskFirstChoice(int topic, int passage);
