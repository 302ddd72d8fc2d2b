// The game as a pupil's terminal sees it: bytes and time per key in play, start-up to the first
// full settings screen, CPU while waiting and peak memory, each beside a minimal ncurses program
// that changes one cell per key. Both run in an 80x25 pseudo-terminal read through libvterm.
// Links: zimrona_pty_terminal
#include <benchmark/benchmark.h>
#include <stdlib.h>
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

namespace {

using Clock = std::chrono::steady_clock;

// Keys as the terminal sends them. T is the key of alef, the only letter of the played passage;
// C gives bet, which is never right there.
constexpr const char* kRightKey = "t";
constexpr const char* kWrongKey = "c";
constexpr const char* kLeftKey = "\x1b[D";
constexpr const char* kRightArrowKey = "\x1b[C";
constexpr const char* kDownKey = "\x1b[B";
constexpr const char* kEnterKey = "\r";
constexpr const char* kSoundKey = "\x1b[20~";  // F9
constexpr const char* kStartKey = "v";

// The score label and the replay question as they stand on the screen (visual order).
constexpr const char* kScoreLabel = ":דוקינ";
constexpr const char* kReplayQuestion = "(ל\\כ) ?בוש קחשל";

// An update is over when the terminal has had nothing for this long.
constexpr int kQuietMs = 10;
constexpr int kStartRuns = 8;
constexpr double kIdleSeconds = 3.0;
constexpr int kSpeakerSleepMs = 2500;
// The settings screen pauses twice for 100 ms on purpose before it draws (typed-ahead keys are
// thrown away between the two).
constexpr double kSettingsPausesMs = 200;
// Text lines of the played passage, and the hidden letters they give with every letter hidden:
// thirteen two-letter words a line.
constexpr int kPlayedLines = 10;
constexpr int kWordsPerLine = 13;
constexpr int kHiddenLetters = kPlayedLines * kWordsPerLine * 2;
constexpr int kStoryLines = 1500;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// ---- The story file ------------------------------------------------------------------------

// A filler text line of 40 characters: Hebrew letters between blanks.
std::string FillerLine(int seed) {
  std::string line;
  for (int k = 0; line.size() < 40; ++k) {
    line.push_back((k + seed) % 6 == 5 ? ' ' : static_cast<char>(0x80 + (k * 7 + seed) % 27));
  }
  line.back() = '.';
  return line;
}

// A played line: a full stop on the left, then thirteen words of two alefs (visual order).
std::string PlayedLine() {
  std::string line = ".";
  for (int w = 0; w < kWordsPerLine; ++w) line += " \x80\x80";
  return line;
}

// Exactly 1500 lines: 20 topics of 20 passages. Passage 1 of topic 1 is the one played; the other
// passages share out the rest of the lines, two or three each.
std::string StoryFileBytes() {
  std::string file;
  const int headers = 20 + 20 * 20;
  int text_left = kStoryLines - headers - kPlayedLines;
  int passages_left = 20 * 20 - 1;
  for (int t = 1; t <= 20; ++t) {
    file += "\xFEtopic " + std::to_string(t) + "\xFE      20\r\n";
    for (int p = 1; p <= 20; ++p) {
      file += "\xFEP\xFEpassage " + std::to_string(p) + "\r\n";
      if (t == 1 && p == 1) {
        for (int k = 0; k < kPlayedLines; ++k) file += PlayedLine() + "\r\n";
        continue;
      }
      const int lines = text_left > 2 * passages_left ? 3 : 2;
      for (int k = 0; k < lines; ++k) file += FillerLine(t * 31 + p * 7 + k) + "\r\n";
      text_left -= lines;
      --passages_left;
    }
  }
  if (text_left != 0) std::abort();
  return file;
}

class StoryFolder {
 public:
  StoryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zimrona-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    std::ofstream(path_ / "stories.dat", std::ios::binary) << StoryFileBytes();
  }
  ~StoryFolder() { std::filesystem::remove_all(path_); }
  StoryFolder(const StoryFolder&) = delete;
  StoryFolder& operator=(const StoryFolder&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

const StoryFolder& Stories() {
  static const StoryFolder folder;
  return folder;
}

PtyOptions GameOptions(bool silent, bool dummy_audio = true) {
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = Stories().path();
  if (silent) options.environment.push_back("LIMKOS=1");
  if (dummy_audio) options.environment.push_back("SDL_AUDIODRIVER=dummy");
  return options;
}

PtyOptions MinimalOptions() {
  PtyOptions options;
  options.binary = ZIMRONA_MINIMAL;
  options.working_folder = Stories().path();
  return options;
}

// ---- Measuring a child -----------------------------------------------------------------------

// CPU time of every thread of the process, in seconds, to the nanosecond the scheduler keeps.
double CpuSeconds(pid_t pid) {
  double total = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long ran_ns = 0;
    if (schedstat >> ran_ns) total += static_cast<double>(ran_ns) / 1e9;
  }
  return total;
}

// The most resident memory the process has had, in KiB.
long PeakResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// CPU share of one core while the program waits for a key, over kIdleSeconds.
double IdleCpuPercent(PtyTerminal& terminal) {
  const double before = CpuSeconds(terminal.Pid());
  const auto start = Clock::now();
  terminal.Pump(static_cast<int>(kIdleSeconds * 1000));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return 100.0 * (CpuSeconds(terminal.Pid()) - before) / seconds;
}

struct Reply {
  double ms = 0;  // from the key to the last byte of its update
  std::size_t bytes = 0;
};

// Types one key and reads the update it causes; no reply within a second counts as none.
bool TimeKey(PtyTerminal& terminal, std::string_view key, Reply& reply) {
  terminal.MarkOutput();
  const auto sent = Clock::now();
  terminal.Send(key);
  if (!terminal.ReadOnce(1000)) return false;
  auto last = Clock::now();
  while (terminal.ReadOnce(kQuietMs) && Ms(last - sent) < 2000) last = Clock::now();
  reply.ms = Ms(last - sent);
  reply.bytes = terminal.OutputSinceMark();
  return true;
}

struct Samples {
  std::vector<double> ms;
  std::size_t bytes = 0;
  int missing = 0;  // keys that wrote nothing

  void Add(PtyTerminal& terminal, std::string_view key) {
    Reply reply;
    if (TimeKey(terminal, key, reply)) {
      ms.push_back(reply.ms);
      bytes += reply.bytes;
    } else {
      ++missing;
    }
  }
  double Percentile(double p) const {
    if (ms.empty()) return NAN;
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
  }
  double Median() const { return Percentile(0.5); }
  double P99() const { return Percentile(0.99); }
  double BytesPerKey() const {
    return ms.empty() ? NAN : static_cast<double>(bytes) / static_cast<double>(ms.size());
  }
};

std::vector<std::string> ScreenRows(const PtyTerminal& terminal) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) rows.push_back(terminal.RowText(row));
  return rows;
}

// Start-up: from the fork to the screen standing as it does once settled, median of kStartRuns.
// The first run settles fully and gives the screen to wait for.
double StartUpMs(const PtyOptions& options) {
  std::vector<std::string> settled;
  {
    PtyTerminal terminal(options);
    terminal.WaitQuiet(400, 5000);
    settled = ScreenRows(terminal);
  }
  std::vector<double> runs;
  for (int run = 0; run < kStartRuns; ++run) {
    const auto start = Clock::now();
    PtyTerminal terminal(options);
    const auto deadline = start + std::chrono::seconds(5);
    while (ScreenRows(terminal) != settled && Clock::now() < deadline) terminal.ReadOnce(50);
    if (ScreenRows(terminal) != settled) return NAN;
    runs.push_back(Ms(Clock::now() - start));
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

// ---- The two programs' runs ------------------------------------------------------------------

struct Run {
  bool ok = false;
  std::string failure;
  Samples right, wrong, arrow;
  double cpu_menu = NAN, cpu_play = NAN, cpu_tune = NAN;
  long peak_kib = -1;
  double start_ms = NAN;
  double start_system_audio_ms = NAN;
};

struct Runs {
  Run game, minimal;
};

// Both programs at once, the same keys to each in turn, so that whatever else the machine does
// falls on both alike. The game runs in network mode (silent) with every letter hidden and two
// guesses a letter; every hidden letter takes one wrong letter, a move away and back, and the
// right letter. The sound goes on before the last letter, so the replay question plays its tune.
Runs RunBoth() {
  Runs runs;
  Run& game = runs.game;
  Run& minimal = runs.minimal;
  PtyTerminal g(GameOptions(true));
  PtyTerminal m(MinimalOptions());
  if (!m.WaitForText(" ready ")) {
    minimal.failure = game.failure = "the minimal program did not start";
    return runs;
  }
  g.WaitQuiet(300, 5000);
  // The quiet speaker goes to sleep after two seconds: its thread ends before the measure, not
  // during it (an ended thread's time would drop out of the sum).
  g.Pump(kSpeakerSleepMs);
  game.cpu_menu = IdleCpuPercent(g);
  minimal.cpu_menu = IdleCpuPercent(m);
  // Completion type 8 (every letter) from the list, then two guesses on the strip, then start.
  for (const char* key : {kDownKey, kDownKey, kEnterKey}) g.Send(key);
  for (int k = 0; k < 7; ++k) g.Send(kDownKey);
  for (const char* key : {kEnterKey, kDownKey, kEnterKey, kLeftKey, kEnterKey, kStartKey}) {
    g.Send(key);
  }
  if (!g.WaitForText(kScoreLabel)) {
    game.failure = "play did not start";
    return runs;
  }
  g.WaitQuiet(200);
  g.Pump(kSpeakerSleepMs);
  game.cpu_play = IdleCpuPercent(g);
  auto both = [&](Samples Run::*samples, const char* key) {
    (minimal.*samples).Add(m, key);
    (game.*samples).Add(g, key);
  };
  for (int letter = 0; letter < kHiddenLetters; ++letter) {
    both(&Run::wrong, kWrongKey);
    if (letter > 0) {
      // Back to the letter before, and forward again to this one.
      both(&Run::arrow, kRightArrowKey);
      both(&Run::arrow, kLeftKey);
    }
    if (letter + 1 < kHiddenLetters) {
      both(&Run::right, kRightKey);
    } else {
      g.Send(kSoundKey);
      g.Send(kRightKey);
    }
  }
  if (!g.WaitForText(kReplayQuestion, 3000)) {
    game.failure = "the passage did not end after its hidden letters";
    return runs;
  }
  game.cpu_tune = IdleCpuPercent(g);
  game.peak_kib = PeakResidentKib(g.Pid());
  minimal.peak_kib = PeakResidentKib(m.Pid());
  g.Send("k");  // no
  m.Send("q");
  if (!g.WaitExit(3000) || g.ExitCode() != 0) {
    game.failure = "the game did not end with code 0";
    return runs;
  }
  if (!m.WaitExit(3000)) {
    minimal.failure = "the minimal program did not end";
    return runs;
  }
  minimal.start_ms = StartUpMs(MinimalOptions());
  game.start_ms = StartUpMs(GameOptions(false));
  game.start_system_audio_ms = StartUpMs(GameOptions(false, false));
  game.ok = minimal.ok = true;
  return runs;
}

const Runs& Both() {
  static const Runs runs = RunBoth();
  return runs;
}
const Run& Minimal() {
  return Both().minimal;
}
const Run& Game() {
  return Both().game;
}

// ---- Reports ---------------------------------------------------------------------------------

bool BothRan(benchmark::State& state) {
  if (!Minimal().ok) state.SkipWithError(Minimal().failure.c_str());
  if (!Game().ok) state.SkipWithError(Game().failure.c_str());
  return Minimal().ok && Game().ok;
}

enum class KeyKind { kRight, kWrong, kArrow };

const Samples& Pick(const Run& run, KeyKind kind) {
  return kind == KeyKind::kRight ? run.right : kind == KeyKind::kWrong ? run.wrong : run.arrow;
}

void KeyUpdate(benchmark::State& state, KeyKind kind) {
  if (!BothRan(state)) return;
  const Samples& game = Pick(Game(), kind);
  const Samples& minimal = Pick(Minimal(), kind);
  for (auto _ : state) state.SetIterationTime(game.Median() / 1000);
  state.counters["bytes"] = game.BytesPerKey();
  state.counters["min_bytes"] = minimal.BytesPerKey();
  state.counters["p50_ms"] = game.Median();
  state.counters["p99_ms"] = game.P99();
  state.counters["p50_x"] = game.Median() / minimal.Median();
  state.counters["p99_x"] = game.P99() / minimal.P99();
  state.counters["keys"] = static_cast<double>(game.ms.size());
  state.counters["silent_keys"] = game.missing;
}

void StartUp(benchmark::State& state) {
  if (!BothRan(state)) return;
  for (auto _ : state) state.SetIterationTime(Game().start_ms / 1000);
  state.counters["ms"] = Game().start_ms;
  state.counters["min_ms"] = Minimal().start_ms;
  state.counters["x"] = Game().start_ms / Minimal().start_ms;
  state.counters["x_less_pauses"] = (Game().start_ms - kSettingsPausesMs) / Minimal().start_ms;
  state.counters["system_audio_ms"] = Game().start_system_audio_ms;
}

void IdleCpu(benchmark::State& state, double Run::*figure) {
  if (!BothRan(state)) return;
  for (auto _ : state) state.SetIterationTime(kIdleSeconds);
  state.counters["cpu_pct"] = Game().*figure;
  state.counters["min_cpu_pct"] = Minimal().cpu_menu;
}

void PeakMemory(benchmark::State& state) {
  if (!BothRan(state)) return;
  for (auto _ : state) state.SetIterationTime(kIdleSeconds);
  state.counters["kib"] = static_cast<double>(Game().peak_kib);
  state.counters["min_kib"] = static_cast<double>(Minimal().peak_kib);
  state.counters["x"] =
      static_cast<double>(Game().peak_kib) / static_cast<double>(Minimal().peak_kib);
}

void Register(const char* name, void (*function)(benchmark::State&)) {
  benchmark::RegisterBenchmark(name, function)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

struct Verdict {
  const char* what;
  double figure;
  double target;
  const char* unit;
};

void PrintVerdicts() {
  if (!Minimal().ok || !Game().ok) return;
  const Run& g = Game();
  const Run& m = Minimal();
  const Verdict verdicts[] = {
      {"bytes per right letter", g.right.BytesPerKey(), 200, ""},
      {"right letter p50 / minimal", g.right.Median() / m.right.Median(), 1.5, "x"},
      {"right letter p99 / minimal", g.right.P99() / m.right.P99(), 1.5, "x"},
      {"wrong letter p50 / minimal", g.wrong.Median() / m.wrong.Median(), 1.5, "x"},
      {"wrong letter p99 / minimal", g.wrong.P99() / m.wrong.P99(), 1.5, "x"},
      {"arrow move p50 / minimal", g.arrow.Median() / m.arrow.Median(), 1.5, "x"},
      {"arrow move p99 / minimal", g.arrow.P99() / m.arrow.P99(), 1.5, "x"},
      {"start-up less the pauses / minimal", (g.start_ms - kSettingsPausesMs) / m.start_ms, 2, "x"},
      {"CPU on the settings screen", g.cpu_menu, 1, "%"},
      {"CPU in play", g.cpu_play, 1, "%"},
      {"CPU under the replay question", g.cpu_tune, 1, "%"},
      {"peak memory / minimal", static_cast<double>(g.peak_kib) / static_cast<double>(m.peak_kib),
       4, "x"},
  };
  std::printf("\n%-34s %10s %10s  %s\n", "Measure", "Figure", "Target", "");
  for (const Verdict& v : verdicts) {
    std::printf("%-34s %9.2f%-1s %9.2f%-1s  %s\n", v.what, v.figure, v.unit, v.target, v.unit,
                v.figure <= v.target ? "met" : "MISSED");
  }
  std::printf(
      "start-up: the game %.1f ms with its two 100 ms pauses, the minimal program %.1f ms\n",
      g.start_ms, m.start_ms);
}

}  // namespace

int main(int argc, char** argv) {
  // The child programs get the audio driver they are given, not one from the caller.
  ::unsetenv("SDL_AUDIODRIVER");
  Register("KeyUpdate/right_letter", [](benchmark::State& s) { KeyUpdate(s, KeyKind::kRight); });
  Register("KeyUpdate/wrong_letter", [](benchmark::State& s) { KeyUpdate(s, KeyKind::kWrong); });
  Register("KeyUpdate/arrow_move", [](benchmark::State& s) { KeyUpdate(s, KeyKind::kArrow); });
  Register("StartUp/settings_screen", StartUp);
  Register("IdleCpu/settings_screen", [](benchmark::State& s) { IdleCpu(s, &Run::cpu_menu); });
  Register("IdleCpu/play", [](benchmark::State& s) { IdleCpu(s, &Run::cpu_play); });
  Register("IdleCpu/replay_tune", [](benchmark::State& s) { IdleCpu(s, &Run::cpu_tune); });
  Register("PeakMemory/max_resident", PeakMemory);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintVerdicts();
  return Minimal().ok && Game().ok ? 0 : 1;
}
