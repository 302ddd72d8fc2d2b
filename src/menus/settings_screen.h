// The settings screen that opens before every game.
#pragma once

// Returns with LastKey KeyStart (all four selections made) or KeyEsc (leaving was confirmed).
void RunSettingsScreen();
