#include "host/window/x11_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

namespace {

XErrorHandler earlier_handler = nullptr;

// SDL wakes its waiting thread by a message to the game's window, sent on a connection of its own.
// When the window has just been closed, the server answers that message with BadWindow, and the X
// library's own handler would end the game with code 1 instead of the 0 of a closed window.
// Nothing was lost, so such an answer is let pass; every other error goes on to Xlib's own.
int OnXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return earlier_handler != nullptr ? earlier_handler(display, error) : 0;
}

}  // namespace

void ForgiveRequestsToAWindowGone() {
  // The same copy of Xlib that SDL loads next; it stays loaded as long as the game runs.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW);
  if (xlib == nullptr) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (set_handler == nullptr) return;
  const XErrorHandler previous = set_handler(OnXError);
  if (previous != OnXError) earlier_handler = previous;
}
