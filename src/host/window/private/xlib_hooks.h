// The window's hooks into the X library, apart from the window's code, since Xlib's header brings
// macros (None, Bool, Status) that have no place there. Both go into the copy of Xlib that SDL
// loads; without Xlib they do nothing.
#pragma once

// What the window says when the display went away under the game (the X server or the compositor
// ended), before it ends with kDisplayLostCode.
inline constexpr char kDisplayLost[] = "Zimrona: the display went away; the game ends.\n";

// Called by the window before SDL opens its display: a message that reaches the game's window just
// after the window has gone no longer ends the process. SDL takes the handler it finds as the one
// to put back when its video closes, so it must be there first.
void ForgiveRequestsToAWindowGone();

// Called by the window once SDL has opened its X11 display: a broken connection to the X server
// ends the process with kDisplayLost on standard error and kDisplayLostCode.
void WatchX11Connection();
