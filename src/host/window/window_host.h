// The console a pupil sees in a window of its own: the video card's picture of the cells, drawn
// through SDL at any size the window takes, and the keys of the window. The window's pieces
// for the hosts' runner.
#pragma once

#include "host/run/game_host.h"
#include "platform/picture_scale.h"

// Exit code when the display went away under the game (the X server or the compositor ended), as
// the terminal's hang-up gives it.
inline constexpr int kDisplayLostCode = 129;
// Exit code when no window could be opened at all.
inline constexpr int kNoWindowCode = 1;

// Read by the program's entry, to choose a host: a display is named (DISPLAY or WAYLAND_DISPLAY
// is set).
bool DisplayNamed();

// Called by the program's entry before the runner when an argument says how the picture fills the
// window; otherwise ZIMRONA_SCALE (whole or sharp) says it, and without that it is sharp.
void SetWindowScale(ScaleMode mode);

// Given by the program's entry to the runner. Its Open opens the window (titled Zimrona), or gives
// kNoWindowCode with a message on standard error when it cannot; its GiveBack closes it. The end
// code is 0 when the pupil closed the window, as a confirmed quit gives, and 128 + the signal for
// an end signal. Losing the display ends the process with a message and kDisplayLostCode.
GameHost& WindowHost();
