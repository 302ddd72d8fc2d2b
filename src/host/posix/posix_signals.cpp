/*
 * Fills a zeroed sigaction with the handler, an empty mask and the caller's flags, then registers
 * it.
 */
#include "host/posix/posix_signals.h"

#include <signal.h>

#include <cstring>

void InstallSignalHandler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}
