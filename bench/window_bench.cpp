// The game in its own window beside the game in a terminal, in the same run: time from a key to
// its frame inside the window's program, CPU while waiting on the settings screen and in play, peak
// memory and start-up. The window runs on a private X server (Xvfb, 1600x1000, so at twice the
// size), and again on a 1920x1080 one with the window made as large as the screen (the picture
// drawn sharp at 1728x1080), its keys typed with xdotool; the terminal game runs in an 80x25
// pseudo-terminal.
// Links: zimrona_pty_terminal
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/pty_terminal.h"
#include "window/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPlayedLines = 10;
constexpr int kWordsPerLine = 13;
constexpr int kHiddenLetters = kPlayedLines * kWordsPerLine * 2;
constexpr double kIdleSeconds = 3.0;
constexpr int kSpeakerSleepMs = 2500;
constexpr int kStartRuns = 8;
// A key whose frame has not come by then drew nothing (a cursor moved in its dark half).
constexpr int kFrameWaitMs = 30;

long long NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
      .count();
}

// One topic, one passage of ten lines of thirteen words of two alefs (visual order): with every
// letter hidden, T (alef) is always right and C (bet) always wrong.
std::string StoryFileBytes() {
  std::string file = "\xFEtopic\xFE      1\r\n\xFEP\xFEpassage\r\n";
  for (int k = 0; k < kPlayedLines; ++k) {
    std::string line = ".";
    for (int w = 0; w < kWordsPerLine; ++w) line += " \x80\x80";
    file += line + "\r\n";
  }
  return file;
}

struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "zimrona-wbench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    std::ofstream(path / "stories.dat", std::ios::binary) << StoryFileBytes();
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

double CpuSeconds(pid_t pid) {
  double total = 0;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long ran_ns = 0;
    if (schedstat >> ran_ns) total += static_cast<double>(ran_ns) / 1e9;
  }
  return total;
}

long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

double IdleCpuPercent(pid_t pid) {
  const double before = CpuSeconds(pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return 100.0 * (CpuSeconds(pid) - before) / seconds;
}

double PercentileOf(std::vector<double> sorted, double p) {
  if (sorted.empty()) return NAN;
  std::sort(sorted.begin(), sorted.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

struct Samples {
  std::vector<double> ms;
  // The window's parts of each time: drawing the pixels, and the present.
  std::vector<double> drawing_ms, present_ms;
  int silent = 0;
  double Percentile(double p) const { return PercentileOf(ms, p); }
};

// A line of the game's timing log: "frame <µs>" for each frame (its time), "key <µs> <µs> <µs>"
// for a key's frame (from the key to the present's return, of which the drawing of the pixels,
// and the present itself).
struct LogLine {
  std::string word;
  long long value = 0, drawing = 0, present = 0;
};

// The window's game, with its timing log.
class WindowRun {
 public:
  WindowRun(const std::string& display, const fs::path& folder) : log_(folder / "timing.log") {
    fs::remove(log_);
    started_us_ = NowUs();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      freopen("/dev/null", "r", stdin);
      setenv("DISPLAY", display.c_str(), 1);
      setenv("ZIMRONA_TIMING_LOG", log_.c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("LIMKOS", "1", 1);
      execl(ZIMRONA_GAME, ZIMRONA_GAME, "--window", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~WindowRun() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }
  long long started_us() const { return started_us_; }
  // Every line of the log so far.
  std::vector<LogLine> Lines() const {
    std::vector<LogLine> lines;
    std::ifstream in(log_);
    std::string text;
    while (std::getline(in, text)) {
      std::istringstream fields(text);
      LogLine line;
      if (!(fields >> line.word >> line.value)) break;  // a line still being written
      fields >> line.drawing >> line.present;
      lines.push_back(line);
    }
    return lines;
  }
  // The lines written since the last call.
  std::vector<LogLine> NewLines() {
    auto lines = Lines();
    std::vector<LogLine> fresh(
        lines.begin() + static_cast<std::ptrdiff_t>(std::min(read_, lines.size())), lines.end());
    read_ = lines.size();
    return fresh;
  }
  // Waits until no frame has come for quiet_ms; the time of the last frame, or -1.
  long long WaitQuiet(int quiet_ms, int timeout_ms = 10'000) const {
    const auto start = Clock::now();
    std::size_t seen = 0;
    auto since = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(timeout_ms)) {
      const auto lines = Lines();
      if (lines.size() != seen) {
        seen = lines.size();
        since = Clock::now();
      } else if (seen > 0 && Clock::now() - since > std::chrono::milliseconds(quiet_ms)) {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
          if (it->word == "frame") return it->value;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  fs::path log_;
  std::size_t read_ = 0;
  pid_t pid_ = -1;
  long long started_us_ = 0;
};

struct Figures {
  Samples right, wrong, arrow;
  double cpu_settings = NAN, cpu_play = NAN;
  long peak_kib = -1;
  double first_frame_ms = NAN, settled_ms = NAN;
};

// Types a key into the window and takes the time to its frame from the log, read once a moment
// later: polling the log meanwhile would take the CPU the game is being timed on.
void WindowKey(const std::string& display, WindowRun& run, const std::string& key,
               Samples& samples) {
  RunCommand({"xdotool", "key", key}, display);
  std::this_thread::sleep_for(std::chrono::milliseconds(kFrameWaitMs));
  for (const LogLine& line : run.NewLines()) {
    if (line.word == "key") {
      samples.ms.push_back(static_cast<double>(line.value) / 1000.0);
      samples.drawing_ms.push_back(static_cast<double>(line.drawing) / 1000.0);
      samples.present_ms.push_back(static_cast<double>(line.present) / 1000.0);
      return;
    }
  }
  ++samples.silent;
}

// With a width, the window is made that size (and that height) before anything is measured, and
// the start-ups are not measured.
Figures MeasureWindow(const std::string& display, const fs::path& folder, int width = 0,
                      int height = 0) {
  Figures f;
  {
    WindowRun run(display, folder);
    if (run.WaitQuiet(400) < 0) return f;
    if (width > 0) {
      RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zimrona$",
                  "windowsize", "--sync", "%1", std::to_string(width), std::to_string(height)},
                 display, 5000);
      run.WaitQuiet(300);
    }
    RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zimrona$",
                "windowfocus", "--sync"},
               display, 5000);
    // The quiet speaker sleeps after two seconds: its thread ends before the measure, not during
    // it (an ended thread's time would drop out of the sum).
    std::this_thread::sleep_for(std::chrono::milliseconds(kSpeakerSleepMs));
    f.cpu_settings = IdleCpuPercent(run.pid());
    // Completion type 8 (every letter) from the list, then two guesses on the strip, then start.
    for (const char* key : {"Down", "Down", "Return", "Down", "Down", "Down", "Down", "Down",
                            "Down", "Down", "Return", "Down", "Return", "Left", "Return", "v"}) {
      RunCommand({"xdotool", "key", key}, display);
    }
    run.WaitQuiet(300);
    std::this_thread::sleep_for(std::chrono::milliseconds(kSpeakerSleepMs));
    f.cpu_play = IdleCpuPercent(run.pid());
    run.NewLines();
    for (int letter = 0; letter < kHiddenLetters; ++letter) {
      WindowKey(display, run, "c", f.wrong);
      if (letter > 0) {
        WindowKey(display, run, "Right", f.arrow);
        WindowKey(display, run, "Left", f.arrow);
      }
      if (letter + 1 < kHiddenLetters) WindowKey(display, run, "t", f.right);
    }
    f.peak_kib = PeakKib(run.pid());
  }
  if (width > 0) return f;
  std::vector<double> first, settled;
  for (int k = 0; k < kStartRuns; ++k) {
    WindowRun run(display, folder);
    const long long last = run.WaitQuiet(400);
    const auto lines = run.Lines();
    if (last < 0 || lines.empty()) continue;
    first.push_back(static_cast<double>(lines.front().value - run.started_us()) / 1000.0);
    settled.push_back(static_cast<double>(last - run.started_us()) / 1000.0);
  }
  std::sort(first.begin(), first.end());
  std::sort(settled.begin(), settled.end());
  if (!first.empty()) f.first_frame_ms = first[first.size() / 2];
  if (!settled.empty()) f.settled_ms = settled[settled.size() / 2];
  return f;
}

// The terminal's update for a key: from the key to the last byte before 10 ms of quiet.
void TerminalKey(PtyTerminal& t, const char* key, Samples& samples) {
  const auto sent = Clock::now();
  t.Send(key);
  if (!t.ReadOnce(1000)) {
    ++samples.silent;
    return;
  }
  auto last = Clock::now();
  while (t.ReadOnce(10) && last - sent < std::chrono::seconds(2)) last = Clock::now();
  samples.ms.push_back(std::chrono::duration<double, std::milli>(last - sent).count());
}

Figures MeasureTerminal(const fs::path& folder) {
  Figures f;
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.string();
  options.environment = {"LIMKOS=1", "SDL_AUDIODRIVER=dummy"};
  {
    PtyTerminal t(options);
    t.WaitQuiet(400, 5000);
    t.Pump(kSpeakerSleepMs);
    f.cpu_settings = IdleCpuPercent(t.Pid());
    for (const char* key :
         {"\x1b[B", "\x1b[B", "\r", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B", "\x1b[B",
          "\x1b[B", "\r", "\x1b[B", "\r", "\x1b[D", "\r", "v"}) {
      t.Send(key);
    }
    t.WaitQuiet(300);
    t.Pump(kSpeakerSleepMs);
    f.cpu_play = IdleCpuPercent(t.Pid());
    for (int letter = 0; letter < kHiddenLetters; ++letter) {
      TerminalKey(t, "c", f.wrong);
      if (letter > 0) {
        TerminalKey(t, "\x1b[C", f.arrow);
        TerminalKey(t, "\x1b[D", f.arrow);
      }
      if (letter + 1 < kHiddenLetters) TerminalKey(t, "t", f.right);
    }
    f.peak_kib = t.PeakKilobytes();
  }
  std::vector<double> settled;
  for (int k = 0; k < kStartRuns; ++k) {
    const auto start = Clock::now();
    PtyTerminal t(options);
    // The settled screen: output quiet for 400 ms; its time is the last byte's.
    auto last = Clock::now();
    while (Clock::now() - last < std::chrono::milliseconds(400) &&
           Clock::now() - start < std::chrono::seconds(5)) {
      if (t.ReadOnce(20)) last = Clock::now();
    }
    settled.push_back(std::chrono::duration<double, std::milli>(last - start).count());
  }
  std::sort(settled.begin(), settled.end());
  f.settled_ms = settled[settled.size() / 2];
  return f;
}

void Row(const char* what, double window, double fit, double terminal, const char* unit) {
  std::printf("%-40s %10.2f %-3s %10.2f %-3s %10.2f %-3s %8.2fx\n", what, window, unit, fit, unit,
              terminal, unit, window / terminal);
}

}  // namespace

int main() {
  unsetenv("SDL_AUDIODRIVER");
  const Folder folder;
  XServer x;
  if (x.display().empty()) {
    std::fprintf(stderr, "Xvfb did not start\n");
    return 1;
  }
  const Figures w = MeasureWindow(x.display(), folder.path);
  Figures fit;
  {
    XServer screen(1920, 1080);
    if (!screen.display().empty()) fit = MeasureWindow(screen.display(), folder.path, 1920, 1080);
  }
  const Figures t = MeasureTerminal(folder.path);
  std::printf("%-40s %14s %14s %14s %9s\n", "Measure", "Window x2", "Window fit", "Terminal",
              "Ratio");
  const auto keys = [&](const char* what, const Samples Figures::*kind, double p) {
    Row(what, (w.*kind).Percentile(p), (fit.*kind).Percentile(p), (t.*kind).Percentile(p), "ms");
  };
  keys("right letter, median", &Figures::right, 0.5);
  keys("right letter, 99th percentile", &Figures::right, 0.99);
  keys("wrong letter, median", &Figures::wrong, 0.5);
  keys("wrong letter, 99th percentile", &Figures::wrong, 0.99);
  keys("arrow move, median", &Figures::arrow, 0.5);
  keys("arrow move, 99th percentile", &Figures::arrow, 0.99);
  Row("CPU waiting on the settings screen", w.cpu_settings, fit.cpu_settings, t.cpu_settings, "%");
  Row("CPU waiting in play", w.cpu_play, fit.cpu_play, t.cpu_play, "%");
  Row("peak memory", static_cast<double>(w.peak_kib) / 1024,
      static_cast<double>(fit.peak_kib) / 1024, static_cast<double>(t.peak_kib) / 1024, "MiB");
  Row("start-up to the settled settings screen", w.settled_ms, NAN, t.settled_ms, "ms");
  std::printf("%-40s %10.2f ms\n", "window: start-up to its first frame", w.first_frame_ms);
  for (const Figures* figures : {&w, static_cast<const Figures*>(&fit)}) {
    std::vector<double> drawing, present;
    for (const Samples* samples : {&figures->right, &figures->wrong, &figures->arrow}) {
      drawing.insert(drawing.end(), samples->drawing_ms.begin(), samples->drawing_ms.end());
      present.insert(present.end(), samples->present_ms.begin(), samples->present_ms.end());
    }
    std::printf(
        "window %s, every key: drawing the pixels %.2f / %.2f ms, the present (the display's "
        "round trip) %.2f / %.2f ms (median / 99th percentile)\n",
        figures == &w ? "x2" : "fit", PercentileOf(drawing, 0.5), PercentileOf(drawing, 0.99),
        PercentileOf(present, 0.5), PercentileOf(present, 0.99));
  }
  std::printf(
      "keys timed: window x2 %zu right, %zu wrong, %zu arrows (%d, %d, %d drew nothing); fit %zu, "
      "%zu, %zu; terminal %zu, %zu, %zu\n",
      w.right.ms.size(), w.wrong.ms.size(), w.arrow.ms.size(), w.right.silent, w.wrong.silent,
      w.arrow.silent, fit.right.ms.size(), fit.wrong.ms.size(), fit.arrow.ms.size(),
      t.right.ms.size(), t.wrong.ms.size(), t.arrow.ms.size());
  std::printf(
      "(the window's times run inside the game, from the key event to the frame's present "
      "returning; the terminal's from the key sent to the last byte of its update)\n");
  bool met = true;
  for (const Figures* figures : {&w, static_cast<const Figures*>(&fit)}) {
    const double worst = std::max({figures->right.Percentile(0.99), figures->wrong.Percentile(0.99),
                                   figures->arrow.Percentile(0.99)});
    met = met && worst <= 2.0 && figures->cpu_settings < 1.0 && figures->cpu_play < 1.0;
  }
  std::printf(
      "targets (99th percentile at most 2 ms, CPU waiting below 1 %%, at x2 and at the "
      "fit): %s\n",
      met ? "met" : "MISSED");
  return 0;
}
