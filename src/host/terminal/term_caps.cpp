#include "host/terminal/private/term_caps.h"

#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "host/posix/monotonic_clock.h"

namespace {

constexpr const char* kBidiOff = "\x1b[8l";
constexpr const char* kBidiOn = "\x1b[8h";
constexpr const char* kKonsoleBidiOff = "\x1b]50;BidiRenderingEnabled=false\x07";
constexpr const char* kKonsoleBidiOn = "\x1b]50;BidiRenderingEnabled=true\x07";
constexpr const char* kMltermBidiOff = "\x1b]5379;use_ctl=false\x07";
constexpr const char* kMltermBidiOn = "\x1b]5379;use_ctl=true\x07";
// VTE takes the reordering switch into the row under the cursor and the rows begun after it,
// while tmux draws over the rows the terminal outside already has: inside tmux the switch goes to
// each of that many rows, the cursor saved and restored around them so that tmux never knows.
constexpr int kOuterRows = 100;

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

bool Present(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);
}

// What tmux passes on to the terminal it runs in (when its allow-passthrough is on): the bytes in
// a DCS, every Esc doubled.
std::string ThroughTmux(const std::string& bytes) {
  std::string wrapped = "\x1bPtmux;";
  for (char c : bytes) {
    if (c == '\x1b') wrapped += c;
    wrapped += c;
  }
  return wrapped + "\x1b\\";
}

// The switch at the start of each of that many rows, the cursor saved and restored around them.
std::string EveryRow(const char* sequence, int count) {
  std::string rows =
      "\x1b"
      "7";
  for (int row = 1; row <= count; ++row) rows += "\x1b[" + std::to_string(row) + ";1H" + sequence;
  return rows +
         "\x1b"
         "8";
}

std::string EveryRowThroughTmux(const char* sequence) {
  return ThroughTmux(EveryRow(sequence, kOuterRows));
}

void Append(std::string& bytes, const char* sequence, bool tmux) {
  bytes += sequence;
  if (tmux) bytes += ThroughTmux(sequence);
}

// The answer's number in "ESC [ 8 ; n $ y": 1 set, 2 reset, 3 always set, 4 always reset, 0 not
// known; -1 when there is no answer in the bytes.
int ModeAnswer(const std::string& bytes) {
  const auto at = bytes.find("\x1b[8;");
  if (at == std::string::npos || at + 7 > bytes.size()) return -1;
  const char n = bytes[at + 4];
  if (n < '0' || n > '4' || bytes.compare(at + 5, 2, "$y") != 0) return -1;
  return n - '0';
}

}  // namespace

TermModes DetectTermModes() {
  TermModes modes;
  modes.konsole = EnvSet("KONSOLE_VERSION");
  modes.mlterm = EnvSet("MLTERM");
  modes.tmux = EnvSet("TMUX");
  modes.grows_on_request =
      (EnvSet("VTE_VERSION") || modes.mlterm) && !modes.konsole && !modes.tmux && !EnvSet("STY");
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
  std::string bytes;
  Append(bytes, kBidiOff, modes.tmux);
  if (!modes.alternate_screen) bytes += EveryRow(kBidiOff, modes.rows);
  if (modes.tmux) bytes += EveryRowThroughTmux(kBidiOff);
  if (modes.konsole) Append(bytes, kKonsoleBidiOff, modes.tmux);
  if (modes.mlterm) Append(bytes, kMltermBidiOff, modes.tmux);
  return bytes;
}

std::string BidiOnBytes(const TermModes& modes) {
  // Konsole and mlterm cannot say how they had it: they get it back on, as they start.
  std::string bytes;
  if (!modes.reordering_was_off) {
    Append(bytes, kBidiOn, modes.tmux);
    if (!modes.alternate_screen) bytes += EveryRow(kBidiOn, modes.rows);
    if (modes.tmux) bytes += EveryRowThroughTmux(kBidiOn);
  }
  if (modes.konsole) Append(bytes, kKonsoleBidiOn, modes.tmux);
  if (modes.mlterm) Append(bytes, kMltermBidiOn, modes.tmux);
  return bytes;
}

std::string CrashRestoreBytes(const TermModes& modes) {
  // The same as an ordinary end, by hand: the switches before the alternate screen is left, since
  // mlterm keeps the reordering of what it showed last.
  std::string crash;
  for (const char* cap : {"sgr0", "cnorm", "rmkx"}) {
    const char* s = tigetstr(cap);
    if (Present(s)) crash += s;
  }
  crash += BidiOnBytes(modes);
  if (const char* s = tigetstr("rmcup"); Present(s)) crash += s;
  return crash;
}

std::string BlinkingBlockBytes() {
  constexpr int kBlinkingBlock = 1;
  if (const char* ss = tigetstr("Ss"); Present(ss)) {
    if (const char* bytes = tiparm(ss, kBlinkingBlock); bytes != nullptr) return bytes;
  }
  return "\x1b[1 q";
}

std::string CursorRestoreBytes() {
  if (const char* se = tigetstr("Se"); Present(se)) return se;
  return "\x1b[0 q";
}

bool ReorderingAnswer::Ask(long long now_ms, int wait_ms) {
  // The request for the primary attributes follows: every terminal answers that, so its answer
  // ends the wait for one that does not know the mode request.
  const std::string question = "\x1b[8$p\x1b[c";
  if (write(STDOUT_FILENO, question.data(), question.size()) !=
      static_cast<ssize_t>(question.size()))
    return false;
  pending_ = true;
  deadline_ms_ = now_ms + wait_ms;
  return true;
}

bool ReorderingAnswer::Collect(long long now_ms, bool wait) {
  if (!pending_) return false;
  bool read_any = false;
  while (pending_) {
    const long long left = deadline_ms_ - now_ms;
    if (left <= 0) break;
    pollfd fd{STDIN_FILENO, POLLIN, 0};
    const int timeout = wait ? static_cast<int>(left) : 0;
    if (poll(&fd, 1, timeout) <= 0 || (fd.revents & POLLIN) == 0) {
      if (wait) break;
      return read_any;
    }
    char buffer[64];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    read_any = true;
    bytes_.append(buffer, static_cast<std::size_t>(n));
    // The primary attributes' answer: ESC [ ? ... c.
    const auto attributes = bytes_.find("\x1b[?");
    if (attributes != std::string::npos) {
      const auto end = bytes_.find('c', attributes);
      if (end != std::string::npos) {
        bytes_.erase(attributes, end + 1 - attributes);
        break;
      }
    }
    if (bytes_.size() > 256) break;  // no answer of a terminal
    if (wait) now_ms = MonotonicNowMs();
  }
  // Answered, or waited for long enough.
  pending_ = false;
  const int answer = ModeAnswer(bytes_);
  reordering_off_ = answer == 2 || answer == 4;
  if (answer >= 0) bytes_.erase(bytes_.find("\x1b[8;"), 7);
  return read_any;
}

bool HasAlternateScreen() {
  return Present(tigetstr("smcup")) && Present(tigetstr("rmcup"));
}

std::string DefaultColoursClearBytes() {
  std::string bytes;
  for (const char* cap : {"sgr0", "op", "clear"}) {
    const char* s = tigetstr(cap);
    if (Present(s)) bytes += s;
  }
  return bytes;
}
