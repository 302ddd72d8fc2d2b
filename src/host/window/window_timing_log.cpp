// The window's timing log, for the benchmarks (ZIMRONA_TIMING_LOG): a line for each frame and for
// each key's time to its frame.
#include <cstdio>
#include <cstdlib>

#include "host/posix/monotonic_clock.h"
#include "host/window/private/window_backend.h"

void WindowConsole::OpenTimingLog() {
  if (const char* log = std::getenv("ZIMRONA_TIMING_LOG"); log != nullptr && *log != '\0') {
    timing_log_ = std::fopen(log, "w");
  }
}

void WindowConsole::CloseTimingLog() {
  if (timing_log_ != nullptr) {
    std::fclose(timing_log_);
    timing_log_ = nullptr;
  }
}

void WindowConsole::LogFrame(long long drawn_from, long long drawn, bool key_answered) {
  if (timing_log_ == nullptr) return;
  const long long now = MonotonicNowNs();
  std::fprintf(timing_log_, "frame %lld\n", now / 1000);
  // The whole time from the key, then the part spent on the pixels and the part the display
  // took to show them (the present's round trip), in microseconds.
  if (key_answered) {
    std::fprintf(timing_log_, "key %lld %lld %lld\n", (now - key_ns_) / 1000,
                 (drawn - drawn_from) / 1000, (now - drawn) / 1000);
  }
  std::fflush(timing_log_);
}
