// The console a pupil sees in a window of its own: the video card's picture of the cells, drawn
// through SDL with sharp pixels at a whole scale, and the keys of the window.
#pragma once

#include "platform/picture_scale.h"

// Exit code when the display went away under the game (the X server or the compositor ended), as
// the terminal's hang-up gives it.
inline constexpr int kDisplayLostCode = 129;
// Exit code when no window could be opened at all.
inline constexpr int kNoWindowCode = 1;

// Read by the program's entry: a display is named (DISPLAY or WAYLAND_DISPLAY is set).
bool DisplayNamed();

// Called by the program's entry before RunInWindow when an argument says how the picture fills
// the window; otherwise ZIMRONA_SCALE (whole or sharp) says it, and without that it is sharp.
void SetWindowScale(ScaleMode mode);

// Called by the program's entry. Opens the window (titled Zimrona), runs program in it and closes
// it at every end. Returns the program's exit code: 0 when the pupil closed the window, as a
// confirmed quit gives; kNoWindowCode with a message on standard error when the window cannot
// open. Losing the display ends the process with a message and kDisplayLostCode.
int RunInWindow(int (*program)());
