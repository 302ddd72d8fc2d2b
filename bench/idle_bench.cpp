// The game waiting with nothing typed, sound on: wakeups a second across all its threads and the
// CPU it takes over 10 s, on the settings screen and in play, in a terminal and in its window;
// beside them the minimal ncurses program waiting for a key, the floor. Each thread's wakeups are
// its voluntary and involuntary context switches (/proc/PID/task/*/status). SDL's dummy audio
// driver stands in for a sound card (it asks for its samples as a card would); the game has had
// time to let its quiet speaker sleep before each measure.
// Links: zimrona_pty_terminal
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_terminal.h"
#include "window/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kMeasureSeconds = 10.0;
// Longer than the speaker's two quiet seconds before it sleeps.
constexpr int kSettleMs = 2500;

// What every thread of a process has done so far.
struct Usage {
  long long switches = 0;  // voluntary and involuntary context switches
  double cpu_seconds = 0;
};

Usage UsageOf(pid_t pid) {
  Usage usage;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
          line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        usage.switches += std::atoll(line.c_str() + line.find(':') + 1);
      }
    }
    std::ifstream schedstat(task.path() / "schedstat");
    long long ran_ns = 0;
    if (schedstat >> ran_ns) usage.cpu_seconds += static_cast<double>(ran_ns) / 1e9;
  }
  return usage;
}

struct Idle {
  double wakeups_per_second = NAN;
  double cpu_percent = NAN;
};

// Measures pid over kMeasureSeconds while pump lets the time pass (and reads what it writes).
template <typename Pump>
Idle Measure(pid_t pid, Pump pump) {
  const Usage before = UsageOf(pid);
  const auto start = Clock::now();
  pump(static_cast<int>(kMeasureSeconds * 1000));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const Usage after = UsageOf(pid);
  return {static_cast<double>(after.switches - before.switches) / seconds,
          100.0 * (after.cpu_seconds - before.cpu_seconds) / seconds};
}

// The settings screen's keys into play: completion type 8 (every letter), two guesses, start.
const std::vector<std::string> kTerminalKeysToPlay = {
    "\x1b[B", "\x1b[B", "\r", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B",
    "\x1b[B", "\x1b[B", "\r", "\x1b[B", "\r",     "\x1b[D", "\r",     "v"};
const std::vector<std::string> kWindowKeysToPlay = {
    "Down", "Down", "Return", "Down", "Down",   "Down", "Down",   "Down",
    "Down", "Down", "Return", "Down", "Return", "Left", "Return", "v"};

struct Figures {
  Idle settings, play;
};

Figures MeasureTerminal() {
  Figures f;
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = ZIMRONA_DATA;
  options.environment = {"SDL_AUDIODRIVER=dummy"};
  PtyTerminal t(options);
  t.WaitQuiet(400, 5000);
  t.Pump(kSettleMs);
  const auto pump = [&t](int ms) { t.Pump(ms); };
  f.settings = Measure(t.Pid(), pump);
  for (const std::string& key : kTerminalKeysToPlay) t.Send(key);
  t.WaitQuiet(300);
  t.Pump(kSettleMs);
  f.play = Measure(t.Pid(), pump);
  return f;
}

Idle MeasureMinimal() {
  PtyOptions options;
  options.binary = ZIMRONA_MINIMAL;
  PtyTerminal t(options);
  if (!t.WaitForText(" ready ")) return Idle{};
  return Measure(t.Pid(), [&t](int ms) { t.Pump(ms); });
}

Figures MeasureWindow(const std::string& display) {
  Figures f;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(ZIMRONA_DATA) != 0) _exit(126);
    freopen("/dev/null", "r", stdin);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(ZIMRONA_GAME, ZIMRONA_GAME, "--window", static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zimrona$", "windowfocus",
              "--sync"},
             display, 5000);
  sleep(kSettleMs);
  f.settings = Measure(pid, sleep);
  // Each key in turn, as a pupil types them (the settings screen throws away keys typed ahead).
  for (const std::string& key : kWindowKeysToPlay) {
    RunCommand({"xdotool", "key", key}, display);
    sleep(100);
  }
  sleep(kSettleMs);
  f.play = Measure(pid, sleep);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  return f;
}

void Row(const char* host, const char* where, const Idle& idle) {
  std::printf("%-10s %-22s %10.1f /s %10.3f %%\n", host, where, idle.wakeups_per_second,
              idle.cpu_percent);
}

}  // namespace

int main() {
  unsetenv("SDL_AUDIODRIVER");
  const Figures terminal = MeasureTerminal();
  const Idle minimal = MeasureMinimal();
  const Figures window = [] {
    XServer x;
    if (!x.display().empty()) return MeasureWindow(x.display());
    std::fprintf(stderr, "Xvfb did not start\n");
    return Figures{};
  }();
  std::printf("%-10s %-22s %13s %12s\n", "Host", "Waiting on", "Wakeups", "CPU");
  Row("terminal", "the settings screen", terminal.settings);
  Row("terminal", "play", terminal.play);
  Row("window", "the settings screen", window.settings);
  Row("window", "play", window.play);
  Row("minimal", "a key (the floor)", minimal);
  bool met = true;
  for (const Idle* idle : {&terminal.settings, &terminal.play, &window.settings, &window.play}) {
    met = met && idle->wakeups_per_second <= 25 && idle->cpu_percent <= 0.2;
  }
  std::printf("targets (at most 25 wakeups a second and 0.2 %% of a core): %s\n",
              met ? "met" : "MISSED");
  return met ? 0 : 1;
}
