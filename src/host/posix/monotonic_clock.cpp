/*
 * Reads the system's monotonic clock in nanoseconds; the milliseconds are cut from that reading.
 */
#include "host/posix/monotonic_clock.h"

#include <time.h>

long long MonotonicNowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long MonotonicNowMs() {
  return MonotonicNowNs() / 1'000'000;
}
