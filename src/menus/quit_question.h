// The question asked before the game is left from the settings screen.
#pragma once

// Asks in a blue box whether to leave; true on the yes key, false on the no key or Esc. The
// screen is put back as it was; LastKey holds the answer.
bool AskQuit();
