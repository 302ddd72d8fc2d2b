#include "host/window/private/xlib_hooks.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <unistd.h>

#include "host/window/window_host.h"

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

// Xlib calls this when the connection to the X server breaks and ends the process when it returns,
// so it never returns: the words on standard error, then the end. Nothing of the game may run on
// from inside Xlib.
int OnDisplayLost(Display*) {
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kDisplayLost, sizeof kDisplayLost - 1);
  _exit(kDisplayLostCode);
}

// The X library, opened once: the same copy that SDL loads, since both handlers must go into the
// copy SDL's display uses. It stays loaded as long as the game runs.
void* Xlib() {
  static void* const xlib = dlopen("libX11.so.6", RTLD_NOW);
  return xlib;
}

}  // namespace

void ForgiveRequestsToAWindowGone() {
  void* xlib = Xlib();
  if (xlib == nullptr) return;
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetErrorHandler"));
  if (set_handler == nullptr) return;
  const XErrorHandler previous = set_handler(OnXError);
  if (previous != OnXError) earlier_handler = previous;
}

void WatchX11Connection() {
  void* xlib = Xlib();
  if (xlib == nullptr) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_handler != nullptr) set_handler(OnDisplayLost);
}
