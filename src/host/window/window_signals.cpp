#include "host/window/private/window_signals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

#include "host/posix/posix_signals.h"

namespace {

// Set on whichever thread the signal strikes (the tick or the sound thread too), read by the main
// thread: an atomic, which is lock-free and so safe in a handler.
std::atomic<int> end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnEndSignal(int signal_number) {
  int none = 0;
  end_signal.compare_exchange_strong(none, signal_number);
}

}  // namespace

void InstallWindowEndSignals() {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
    InstallSignalHandler(signal_number, OnEndSignal, SA_RESTART);
  // A closed pipe (standard output of a launcher that went away) must not kill the game mid-step.
  signal(SIGPIPE, SIG_IGN);
}

int WindowEndSignal() {
  return end_signal.load();
}
