// Whether a display is there to open the window on, as the program's entry asks.
#include <cstdlib>
#include <initializer_list>

#include "host/window/window_host.h"

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
