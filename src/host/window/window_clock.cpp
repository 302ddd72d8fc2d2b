/*
 * Reads CLOCK_MONOTONIC, which setting the system's date does not move; milliseconds are cut, not
 * rounded.
 */
#include "host/window/private/window_clock.h"

#include <time.h>

long long WindowNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long WindowNowMs() {
  return WindowNowNs() / 1'000'000;
}
