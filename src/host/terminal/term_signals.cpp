/*
 * Turns signals into flags that ordinary code can poll. Most handlers only set a flag and write a
 * byte to a pipe, so a loop waiting on the read end wakes and then asks the Take functions what
 * happened. The crash handler instead restores the terminal itself, from bytes and modes prepared
 * beforehand, because ordinary code will not run again.
 */
#include "host/terminal/private/term_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/posix/posix_signals.h"

namespace {

volatile sig_atomic_t end_signal = 0;
volatile sig_atomic_t end_signal_taken = 0;
volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t terminal_taken = 0;
// Read end, then write end; both stay -1 until the pipe is made, and Wake and the drain then do
// nothing.
int wake_pipe[2] = {-1, -1};

// Written by a crash handler; filled in while no signal can use it (before the terminal is taken).
char crash_bytes[4096];
std::size_t crash_length = 0;
termios crash_modes;
bool crash_modes_set = false;
char crash_cursor_bytes[64];
std::size_t crash_cursor_length = 0;
volatile sig_atomic_t cursor_shape_changed = 0;

// Resumes after a short write: if 1000 of 4000 bytes go out, the next call starts at byte 1000. A
// failed write ends the loop.
void WriteAll(const char* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = write(STDOUT_FILENO, bytes + done, length - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

// Keeps errno, since a handler can run between a failed call and the code that reads its error. A
// full pipe loses nothing: it is already readable.
void Wake() {
  const int saved = errno;
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wake_pipe[1], &byte, 1);
  }
  errno = saved;
}

void OnEndSignal(int signal_number) {
  // The first signal wins: SIGTERM followed by SIGINT still reports SIGTERM.
  if (end_signal == 0) end_signal = signal_number;
  Wake();
}

void OnStop(int) {
  stop_requested = 1;
  Wake();
}

void OnContinue(int) {
  continued = 1;
  Wake();
}

void OnResize(int) {
  resized = 1;
  Wake();
}

void OnCrash(int signal_number) {
  if (terminal_taken) {
    // Lowered first, so a different crash signal during the restore skips straight to raise.
    terminal_taken = 0;
    if (cursor_shape_changed) WriteAll(crash_cursor_bytes, crash_cursor_length);
    WriteAll(crash_bytes, crash_length);
    if (crash_modes_set) tcsetattr(STDIN_FILENO, TCSANOW, &crash_modes);
  }
  // The handler was reset to the default on entry: the signal, blocked until we return, then ends
  // the process as it would have without us (a fault simply strikes again).
  raise(signal_number);
}

}  // namespace

void InstallTermSignals() {
  if (wake_pipe[0] < 0) {
    if (pipe(wake_pipe) == 0) {
      for (int fd : wake_pipe) {
        // Non-blocking at both ends: a handler must not stall on a full pipe, and the drain must
        // stop at an empty one.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
      }
    }
  }
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) InstallSignalHandler(s, OnEndSignal, SA_RESTART);
  InstallSignalHandler(SIGTSTP, OnStop, SA_RESTART);
  InstallSignalHandler(SIGCONT, OnContinue, SA_RESTART);
  InstallSignalHandler(SIGWINCH, OnResize, SA_RESTART);
  // A terminal that is gone must end the game through a failed write, not kill it mid-step.
  InstallSignalHandler(SIGPIPE, SIG_IGN, 0);
  for (int s : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE}) InstallSignalHandler(s, OnCrash, SA_RESETHAND);
}

int TermSignalFd() {
  return wake_pipe[0];
}

// Drain before calling the Take functions: a signal landing in between then leaves a fresh byte,
// so its wake-up is not lost.
void DrainTermSignalFd() {
  char buffer[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

// Reports the signal once; end_signal itself stays set, so later end signals change nothing.
int TakeEndSignal() {
  if (end_signal == 0 || end_signal_taken) return 0;
  end_signal_taken = 1;
  return end_signal;
}

bool TakeStopRequest() {
  if (!stop_requested) return false;
  stop_requested = 0;
  return true;
}

bool TakeContinued() {
  if (!continued) return false;
  continued = 0;
  return true;
}

bool TakeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

// Leaves terminal_taken down, so no crash handler reads a half-copied buffer;
// SetTerminalTaken(true) must follow. Bytes past 4096 are dropped.
void SetCrashRestore(const std::string& bytes, const termios& modes) {
  terminal_taken = 0;
  crash_length = std::min(bytes.size(), sizeof crash_bytes);
  std::memcpy(crash_bytes, bytes.data(), crash_length);
  crash_modes = modes;
  crash_modes_set = true;
}

void SetCrashCursorRestore(const std::string& bytes) {
  cursor_shape_changed = 0;
  crash_cursor_length = std::min(bytes.size(), sizeof crash_cursor_bytes);
  std::memcpy(crash_cursor_bytes, bytes.data(), crash_cursor_length);
}

void SetCursorShapeChanged(bool changed) {
  cursor_shape_changed = changed ? 1 : 0;
}

void SetTerminalTaken(bool taken) {
  terminal_taken = taken ? 1 : 0;
}
