#include "host/window/private/window_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <initializer_list>
#include <mutex>
#include <thread>

#include "host/posix/posix_signals.h"

namespace {

// Set on whichever thread the signal strikes (the tick or the sound thread too), read by the main
// thread: an atomic, which is lock-free and so safe in a handler.
std::atomic<int> end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// A byte for each end signal: the waker thread reads them and wakes the window's wait, which an
// idle game leaves without a bound (SDL's wait goes on through a signal).
int signal_pipe[2] = {-1, -1};
std::mutex waker_mutex;  // guards waker; held while it runs
void (*waker)() = nullptr;

void OnEndSignal(int signal_number) {
  int none = 0;
  end_signal.compare_exchange_strong(none, signal_number);
  const int saved = errno;
  if (signal_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(signal_pipe[1], &byte, 1);
  }
  errno = saved;
}

// Sleeps in its read until a signal comes: it costs nothing while the game waits.
void WakeOnSignals() {
  for (;;) {
    char byte = 0;
    const ssize_t n = read(signal_pipe[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::lock_guard lock(waker_mutex);
    if (waker != nullptr) waker();
  }
}

}  // namespace

void InstallWindowEndSignals() {
  if (signal_pipe[0] < 0 && pipe(signal_pipe) == 0) {
    fcntl(signal_pipe[0], F_SETFD, FD_CLOEXEC);
    fcntl(signal_pipe[1], F_SETFD, FD_CLOEXEC);
    fcntl(signal_pipe[1], F_SETFL, fcntl(signal_pipe[1], F_GETFL) | O_NONBLOCK);
    // Never joined: it sleeps in its read until the process ends.
    std::thread(WakeOnSignals).detach();
  }
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
    InstallSignalHandler(signal_number, OnEndSignal, SA_RESTART);
  // A closed pipe (standard output of a launcher that went away) must not kill the game mid-step.
  signal(SIGPIPE, SIG_IGN);
}

int WindowEndSignal() {
  return end_signal.load();
}

void SetEndSignalWaker(void (*wake)()) {
  std::lock_guard lock(waker_mutex);
  waker = wake;
}
