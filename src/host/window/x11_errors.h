// The X library's error handler of the window, apart from the window's code, since Xlib's header
// brings macros (None, Bool, Status) that have no place there.
#pragma once

// Called by the window before SDL opens its display: a message that reaches the game's window just
// after the window has gone no longer ends the process. SDL takes the handler it finds as the one
// to put back when its video closes, so it must be there first. Without Xlib it does nothing.
void ForgiveRequestsToAWindowGone();
