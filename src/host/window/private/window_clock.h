// The window's own monotonic clock, for its waits, its blink and its timing log.
#pragma once

long long WindowNowNs();
long long WindowNowMs();
