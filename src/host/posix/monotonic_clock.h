// The POSIX hosts' clock for their waits, their blink and their timing logs: monotonic, so a change
// of the wall clock never stretches or cuts a wait.
#pragma once

long long MonotonicNowNs();
long long MonotonicNowMs();
