#include "host/terminal/term_caps.h"

#include <curses.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kBidiOff = "\x1b[8l";
constexpr const char* kBidiOn = "\x1b[8h";
constexpr const char* kKonsoleBidiOff = "\x1b]50;BidiRenderingEnabled=false\x07";
constexpr const char* kKonsoleBidiOn = "\x1b]50;BidiRenderingEnabled=true\x07";
constexpr const char* kMltermBidiOff = "\x1b]5379;use_ctl=false\x07";
constexpr const char* kMltermBidiOn = "\x1b]5379;use_ctl=true\x07";

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool Present(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);
}

}  // namespace

TermModes DetectTermModes() {
  TermModes modes;
  modes.konsole = EnvSet("KONSOLE_VERSION");
  modes.mlterm = EnvSet("MLTERM");
  const char* term = std::getenv("TERM");
  modes.cursor_shapes = term == nullptr || std::strncmp(term, "linux", 5) != 0;
  return modes;
}

bool CanPlaceCursor() {
  return Present(tigetstr("cup"));
}

TermCaps ReadTermCaps() {
  TermCaps caps;
  if (has_colors()) {
    start_color();
    caps.colours = COLORS;
    caps.colour_pairs = COLOR_PAIRS;
  } else {
    caps.colours = 0;
    caps.colour_pairs = 0;
  }
  caps.blink_reliable = Present(tigetstr("blink"));
  return caps;
}

std::string BidiOffBytes(const TermModes& modes) {
  std::string bytes = kBidiOff;
  if (modes.konsole) bytes += kKonsoleBidiOff;
  if (modes.mlterm) bytes += kMltermBidiOff;
  return bytes;
}

std::string BidiOnBytes(const TermModes& modes) {
  std::string bytes = kBidiOn;
  if (modes.konsole) bytes += kKonsoleBidiOn;
  if (modes.mlterm) bytes += kMltermBidiOn;
  return bytes;
}

std::string CrashRestoreBytes(const TermModes& modes) {
  // The same as an ordinary end, by hand.
  std::string crash;
  if (modes.cursor_shapes) crash += kDefaultCursor;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* s = tigetstr(cap);
    if (Present(s)) crash += s;
  }
  crash += BidiOnBytes(modes);
  return crash;
}
