// The menu that Esc opens during play, and the question after a completed passage.
#pragma once

// True for "back to the menu"; false for "continue" and Esc. "Exit the game" ends the program.
bool EndMenu();
// True for yes, false for no; the replay tune plays while it waits.
bool AskReplay();
