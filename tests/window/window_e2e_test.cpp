// The game in its own window on a real X server: what the window shows, pixel for pixel, is the
// video card's picture of the cells the game holds (the settings screen, play with a wrong and a
// right letter and the blinking cursor, the end menu); keys typed on the keyboard reach the game;
// closing the window ends it with 0, losing the display with a message and 129.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/window/screen_dump.h"
#include "platform/picture_scale.h"
#include "platform/video_card.h"
#include "support/reference_scale.h"
#include "support/temp_folder.h"
#include "window/x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// One topic with one passage of three words of two alefs: whichever letter the game hides, alef
// is right and bet is wrong. Stored as the screen shows it (left to right).
const std::string kAlefStories =
    "\xFE\x80\x81\x82\xFE      1\r\n\xFEP\xFE\x83\x84\r\n\x80\x80 \x80\x80 \x80\x80.\r\n";

constexpr std::uint8_t kHiddenMark = 0x16;
constexpr std::uint8_t kAlef = 0x80;

int Count(const ScreenDump& dump, std::uint8_t ch) {
  int count = 0;
  for (int i = 0; i < dump.columns * 25; ++i)
    count += dump.cells[static_cast<std::size_t>(2 * i)] == ch;
  return count;
}

bool Shows(const ScreenDump& dump, const std::string& text) {
  std::string screen;
  for (int i = 0; i < dump.columns * 25; ++i) {
    screen.push_back(static_cast<char>(dump.cells[static_cast<std::size_t>(2 * i)]));
  }
  return screen.find(text) != std::string::npos;
}

bool SameCells(const ScreenDump& a, const ScreenDump& b) {
  return a.cells == b.cells && a.columns == b.columns && a.cursor_column == b.cursor_column &&
         a.cursor_row == b.cursor_row && a.cursor_visible == b.cursor_visible;
}

// The attribute of the cell where a hidden letter was filled in between two frames; -1 for none.
int FilledAttribute(const ScreenDump& before, const ScreenDump& after) {
  for (std::size_t i = 0; i < before.cells.size(); i += 2) {
    if (before.cells[i] == kHiddenMark && after.cells[i] == kAlef) return after.cells[i + 1];
  }
  return -1;
}

// For a failure's message: how many hidden marks and alefs the last frame holds.
std::string Describe(const std::optional<ScreenDump>& dump) {
  if (!dump) return "no frame";
  return "frame " + std::to_string(dump->frame) + ", " + std::to_string(Count(*dump, kHiddenMark)) +
         " hidden, " + std::to_string(Count(*dump, kAlef)) + " alef";
}

// The game in a window on the given server, in a fresh folder with the given story file.
class WindowGame {
 public:
  // An empty story file is none at all; prepare may lay out more in the folder.
  WindowGame(const XServer& x, const std::string& stories, std::vector<std::string> arguments,
             const std::vector<std::string>& environment = {},
             const std::function<void(const fs::path&)>& prepare = {})
      : display_(x.display()) {
    std::string pattern = (fs::temp_directory_path() / "zimrona-window-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    if (!stories.empty()) std::ofstream(folder_ / "stories.dat", std::ios::binary) << stories;
    if (prepare) prepare(folder_);
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder_.c_str()) != 0) _exit(126);
      // As a desktop's menu starts the game: standard input no terminal, standard output thrown
      // away.
      freopen("/dev/null", "r", stdin);
      freopen("/dev/null", "w", stdout);
      freopen((folder_ / "err.txt").c_str(), "w", stderr);
      setenv("DISPLAY", display_.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("ZIMRONA_SCREEN_DUMP", (folder_ / "screen").c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("LIMKOS", "1", 1);  // silent: no tune holds a screen up
      // "NAME=value" sets, a bare "NAME" takes the variable away.
      for (const std::string& entry : environment) {
        const auto equals = entry.find('=');
        if (equals == std::string::npos) {
          unsetenv(entry.c_str());
        } else {
          setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
      }
      std::vector<char*> argv = {const_cast<char*>(ZIMRONA_GAME)};
      for (std::string& a : arguments) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(ZIMRONA_GAME, argv.data());
      _exit(127);
    }
  }
  ~WindowGame() {
    if (pid_ > 0 && exit_code_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  WindowGame(const WindowGame&) = delete;
  WindowGame& operator=(const WindowGame&) = delete;

  // Waits for the window titled Zimrona to show and gives it the keyboard; with shown false, only
  // for the window to exist (it stays hidden until the game's first screen).
  bool WaitForWindow(int timeout_ms = 10'000, bool shown = true) {
    const auto start = Clock::now();
    while (MsSince(start) < timeout_ms && !Exited()) {
      std::vector<std::string> search = {"xdotool", "search", "--name", "^Zimrona$"};
      if (shown) search.insert(search.begin() + 2, "--onlyvisible");
      const CommandResult found = RunCommand(search, display_);
      std::istringstream ids(found.output);
      if (found.exit_code == 0 && (ids >> window_)) {
        if (shown) RunCommand({"xdotool", "windowfocus", "--sync", window_}, display_, 5000);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  const std::string& window() const { return window_; }
  const std::string& display() const { return display_; }

  std::optional<ScreenDump> Dump() const { return ReadScreenDump((folder_ / "screen").string()); }

  // Waits until the cells satisfy the condition and then stay as they are for a moment: the game
  // has done what the last key asked for.
  // With stay_ms 0 the first frame that satisfies it is enough.
  std::optional<ScreenDump> WaitForCells(const std::function<bool(const ScreenDump&)>& condition,
                                         int timeout_ms = 10'000, int stay_ms = 300) {
    const auto start = Clock::now();
    std::optional<ScreenDump> settled;
    auto since = Clock::now();
    while (MsSince(start) < timeout_ms) {
      const std::optional<ScreenDump> now = Dump();
      if (now && condition(*now)) {
        if (!settled || !SameCells(*settled, *now)) {
          settled = now;
          since = Clock::now();
        }
        if (MsSince(since) >= stay_ms) {
          return settled;
        }
      } else {
        settled.reset();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

  void Key(const std::string& name) { RunCommand({"xdotool", "key", name}, display_); }
  void Signal(int signal_number) const { kill(pid_, signal_number); }
  void Type(const std::string& utf8) {
    RunCommand({"xdotool", "type", "--delay", "100", utf8}, display_);
  }

  bool Exited() {
    if (exit_code_ >= 0) return true;
    if (pid_ <= 0) return true;  // the fork failed: there is no game to wait for
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  // The exit code, or -1 when the game has not ended within timeout_ms.
  int WaitExit(int timeout_ms = 10'000) {
    const auto start = Clock::now();
    while (!Exited() && MsSince(start) < timeout_ms) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_code_;
  }
  const fs::path& folder() const { return folder_; }
  std::string Errors() const {
    std::ifstream in(folder_ / "err.txt");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

 private:
  std::string display_;
  fs::path folder_;
  pid_t pid_ = -1;
  int exit_code_ = -1;
  std::string window_;
};

// What the window must show for the cells at a blink phase: the video card's picture scaled by an
// independent reference (ImageMagick: each pixel repeated to the next whole factor, then smoothly
// to the size) to the size the window drew it at, placed where the window placed it, black around.
std::optional<RgbPicture> Expected(const ScreenDump& dump, BlinkPhase phase, int width,
                                   int height) {
  VideoCard card;
  card.Render(dump.View(), phase);
  const int factor = std::max({1, (dump.width + kVideoWidth - 1) / kVideoWidth,
                               (dump.height + kVideoHeight - 1) / kVideoHeight});
  std::string error;
  const auto scaled = ReferenceScale(FromCardPixels(card.Pixels(), kVideoWidth, kVideoHeight),
                                     factor, dump.width, dump.height, error);
  if (!scaled) {
    ADD_FAILURE() << error;
    return std::nullopt;
  }
  RgbPicture placed{width, height,
                    std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), 0)};
  for (int y = 0; y < dump.height; ++y) {
    for (int x = 0; x < dump.width; ++x) {
      const int wx = dump.left + x, wy = dump.top + y;
      if (wx >= 0 && wy >= 0 && wx < width && wy < height)
        placed.pixels[static_cast<std::size_t>(wy * width + wx)] = scaled->At(x, y);
    }
  }
  return placed;
}

// The reference pictures of one screen's cells at each blink phase, made once each.
class ExpectedPictures {
 public:
  explicit ExpectedPictures(const ScreenDump& cells) : cells_(cells) {}
  // The phase at which the reading shows the cells (placed as `placed` says), within rounding;
  // nullopt when it is none of them.
  std::optional<BlinkPhase> Match(const Picture& shot, const ScreenDump& placed) {
    static const BlinkPhase kPhases[] = {BlinkPhase{true, true}, BlinkPhase{true, false},
                                         BlinkPhase{false, true}, BlinkPhase{false, false}};
    for (std::size_t i = 0; i < 4; ++i) {
      const bool stale = !made_[i] || made_[i]->width != shot.width ||
                         made_[i]->height != shot.height || place_[i] != Place(placed);
      if (stale) {
        ScreenDump dump = cells_;
        dump.left = placed.left;
        dump.top = placed.top;
        dump.width = placed.width;
        dump.height = placed.height;
        made_[i] = Expected(dump, kPhases[i], shot.width, shot.height);
        place_[i] = Place(placed);
      }
      if (!made_[i]) return std::nullopt;
      const RgbPicture window{shot.width, shot.height, shot.pixels};
      if (Compare(window, *made_[i], 3).pixels_over == 0) return kPhases[i];
    }
    return std::nullopt;
  }
  const std::optional<RgbPicture>& Last() const { return made_[0]; }

 private:
  static std::array<int, 4> Place(const ScreenDump& d) {
    return {d.left, d.top, d.width, d.height};
  }
  ScreenDump cells_;
  std::optional<RgbPicture> made_[4];
  std::array<int, 4> place_[4];
};

// Reads the window back until it shows the cells of the game's last frame at some blink phase
// (a frame drawn while xwd reads can spoil one reading); fails the test when it never does.
std::optional<BlinkPhase> ExpectWindowShowsCells(WindowGame& game, const ScreenDump& cells,
                                                 const std::string& name) {
  ExpectedPictures expected(cells);
  std::optional<Picture> last;
  for (int attempt = 0; attempt < 5; ++attempt) {
    last = ReadWindow(game.display(), game.window());
    const std::optional<ScreenDump> after = game.Dump();
    if (!last || !after || !SameCells(cells, *after)) continue;
    // A reading of the window taken while it changed its size (a window manager's full screen):
    // the picture is not yet in its middle.
    if (std::abs(last->width - after->width - 2 * after->left) > 1 ||
        std::abs(last->height - after->height - 2 * after->top) > 1 || after->left < 0 ||
        after->top < 0)
      continue;
    if (const auto phase = expected.Match(*last, *after)) return phase;
  }
  const std::string path =
      (fs::temp_directory_path() / ("zimrona-window-" + name + ".ppm")).string();
  if (last) SavePicture(*last, path);
  if (expected.Last()) SavePpm(*expected.Last(), path + ".expected.ppm");
  ADD_FAILURE() << name << ": the window does not show the game's cells (last reading: " << path
                << ")";
  return std::nullopt;
}

TEST(WindowEndToEnd, SettingsPlayAndTheEndMenuShowTheGamesCellsAndClosingEndsIt) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  // No argument: a display and no terminal on standard input open the window.
  WindowGame game(x, kAlefStories, {});
  ASSERT_TRUE(game.WaitForWindow()) << game.Errors();

  const auto settings = game.WaitForCells(
      [](const ScreenDump& d) { return d.columns == 80 && Shows(d, "\"Zimrona\""); });
  ASSERT_TRUE(settings) << "no settings screen";
  // The screen has room for twice the size, and the window opened at it.
  EXPECT_EQ(settings->scale, 2);
  ExpectWindowShowsCells(game, *settings, "settings");
  // Ctrl-C is a key the settings screen has no use for, and F11 the window's own (full screen and
  // back; here no window manager makes it full): the game goes on as it was, and the window shows
  // the screen as before (checked at the next reading).
  game.Key("ctrl+c");
  game.Key("F11");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  game.Key("F11");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ASSERT_FALSE(game.Exited()) << game.Errors();
  const auto after_keys = game.Dump();
  ASSERT_TRUE(after_keys);
  EXPECT_TRUE(SameCells(*after_keys, *settings));

  game.Key("v");  // start with the first of every choice
  const auto play = game.WaitForCells([](const ScreenDump& d) {
    return d.columns == 40 && Count(d, kHiddenMark) == 3 && d.cursor_visible;
  });
  ASSERT_TRUE(play) << "no play screen";
  // The cursor blinks: the window shows the block and, a moment later, the letter under it.
  {
    bool block = false, letter = false;
    const auto start = Clock::now();
    // A reading that takes a whole number of blinks (a loaded machine, the sanitizers' build,
    // where one takes about a second) would see one phase every time: each reading starts a
    // different part of a whole blink (500 ms) later.
    for (int reading = 0; !(block && letter) && MsSince(start) < 10000; ++reading) {
      std::this_thread::sleep_for(std::chrono::milliseconds(reading * 173 % 500));
      const auto phase = ExpectWindowShowsCells(game, *play, "play");
      if (!phase) break;
      (phase->cursor_shown ? block : letter) = true;
    }
    EXPECT_TRUE(block && letter) << "the cursor did not blink";
  }

  // A wrong letter on the Latin keys (C is bet, through the game's own map): with one guess the
  // game fills the right letter in itself, in a colour of its own.
  game.Key("c");
  const auto wrong = game.WaitForCells(
      [](const ScreenDump& d) { return Count(d, kHiddenMark) == 2 && Count(d, kAlef) == 4; });
  ASSERT_TRUE(wrong) << "the wrong letter did not count: " << Describe(game.Dump());
  ExpectWindowShowsCells(game, *wrong, "wrong-letter");

  // The right letter typed as Hebrew text: alef, in the colour of a first try.
  game.Type("\u05D0");
  const auto right = game.WaitForCells(
      [](const ScreenDump& d) { return Count(d, kHiddenMark) == 1 && Count(d, kAlef) == 5; });
  ASSERT_TRUE(right) << "the right letter did not come: " << Describe(game.Dump());
  ExpectWindowShowsCells(game, *right, "right-letter");
  EXPECT_NE(FilledAttribute(*play, *wrong), FilledAttribute(*wrong, *right))
      << "a right letter looks like one the game filled in";

  // Esc opens the end menu over the passage; Down moves its highlight.
  game.Key("Escape");
  // "continue" (hamshekh), as the screen shows it left to right.
  const auto menu = game.WaitForCells(
      [](const ScreenDump& d) { return d.columns == 40 && Shows(d, "\x8A\x99\x8E\x84"); });
  ASSERT_TRUE(menu) << "no end menu";
  ExpectWindowShowsCells(game, *menu, "end-menu");
  game.Key("Down");
  const auto moved =
      game.WaitForCells([&menu](const ScreenDump& d) { return !SameCells(d, *menu); });
  ASSERT_TRUE(moved) << "Down did not move the highlight";
  ExpectWindowShowsCells(game, *moved, "end-menu-moved");

  // Closing the window ends the game as a confirmed quit does.
  ASSERT_TRUE(CloseWindow(x.display(), game.window()));
  EXPECT_EQ(game.WaitExit(), 0);
  // Nothing complained (a sanitizer's list of the suppressions it used is no complaint).
  EXPECT_EQ(game.Errors().find("Zimrona"), std::string::npos) << game.Errors();
  EXPECT_EQ(game.Errors().find("ERROR"), std::string::npos) << game.Errors();
}

// Thirty right letters typed at once with the sound on (each right letter sounds 100 ms of tones):
// the game takes the first, the keyboard's buffer holds 15 of the rest, and the score is 16 of the
// 39 hidden letters, as in the terminal and on the page, which type the same burst
// (tests/fixtures/typed_ahead).
TEST(WindowEndToEnd, ABurstOfTypedAheadLettersKeepsWhatTheKeyboardBufferHeld) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  std::ifstream file(std::string(ZIMRONA_SOURCE_DIR) + "/tests/fixtures/typed_ahead/stories.dat",
                     std::ios::binary);
  const std::string stories((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  ASSERT_FALSE(stories.empty());
  WindowGame game(x, stories, {"--window"}, {"LIMKOS="});  // the sound on
  ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
  ASSERT_TRUE(game.WaitForCells(
      [](const ScreenDump& d) { return d.columns == 80 && Shows(d, "\"Zimrona\""); }));
  game.Key("v");
  ASSERT_TRUE(game.WaitForCells([](const ScreenDump& d) {
    return d.columns == 40 && Count(d, kHiddenMark) == 39 && d.cursor_visible;
  })) << Describe(game.Dump());
  // The alphabet on the Latin keys of the game's map (T is alef, C bet, ...), then its first three.
  RunCommand({"xdotool", "type", "--delay", "0", "tcdsvuzjyhlfkonibxg;p.mera,tcd"}, x.display());
  const auto done = game.WaitForCells([](const ScreenDump& d) { return Shows(d, " 41.0"); });
  ASSERT_TRUE(done) << Describe(game.Dump());
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const auto later = game.Dump();
  ASSERT_TRUE(later);
  EXPECT_TRUE(Shows(*later, " 41.0")) << "no key taken beyond the buffer's: " << Describe(later);
  EXPECT_EQ(Count(*later, kHiddenMark), 23);
}

// A key typed the moment a fresh window shows is taken, every time: the window stays hidden while
// the game builds its first screen (and throws away the keys typed meanwhile), and shows when that
// screen is there to take keys. No window manager here: SDL gives the window the keyboard as it
// maps it.
TEST(WindowEndToEnd, AKeyTypedAsSoonAsTheWindowShowsIsTaken) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  int lost = 0;
  for (int run = 1; run <= 20; ++run) {
    WindowGame game(x, kAlefStories, {"--window"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
    game.Key("v");
    const auto play = game.WaitForCells(
        [](const ScreenDump& d) { return d.columns == 40 && Count(d, kHiddenMark) == 3; }, 3000);
    if (!play) {
      ++lost;
      ADD_FAILURE() << "run " << run << ": the first key was lost: " << Describe(game.Dump());
    }
    ASSERT_TRUE(CloseWindow(x.display(), game.window()));
    EXPECT_EQ(game.WaitExit(), 0);
  }
  EXPECT_EQ(lost, 0);
}

// The picture at every size the window takes: x1, a fit between whole factors, the screens of a
// school laptop and of a desktop in full screen (a window manager makes it full), and whole
// factors only when asked; each time the window shows what ImageMagick makes of the card's
// picture at that size, in the middle, black around.
TEST(WindowEndToEnd, ThePictureFillsEverySizeAsTheReferenceScalesIt) {
  struct Case {
    const char* name;
    int screen_width, screen_height;
    std::vector<std::string> arguments;  // NAME=value among them goes to the environment
    int window_width, window_height;     // resized to this; 0: full screen; -1: as it opened
    PicturePlace place;                  // where the picture must lie in the window
  };
  const Case cases[] = {
      // A laptop's screen has no room for twice the size: the window opens as large as it can.
      {"laptop-opens", 1366, 768, {"--window"}, -1, -1, {0, 0, 1126, 703}},
      {"x1", 1600, 1000, {"--window"}, 640, 400, {0, 0, 640, 400}},
      {"fit", 1600, 1000, {"--window"}, 1000, 700, {0, 37, 1000, 625}},
      {"laptop-full-screen", 1366, 768, {"--window"}, 0, 0, {69, 0, 1228, 768}},
      {"desktop-full-screen", 1920, 1080, {}, 0, 0, {96, 0, 1728, 1080}},
      {"whole-factors", 1600, 1000, {"--scale=whole"}, 1000, 700, {180, 150, 640, 400}},
      // The same said by the environment, as a desktop entry may; an argument wins over it.
      {"whole-factors-by-setting",
       1600,
       1000,
       {"ZIMRONA_SCALE=whole"},
       1000,
       700,
       {180, 150, 640, 400}},
      {"sharp-over-the-setting",
       1600,
       1000,
       {"--scale=sharp", "ZIMRONA_SCALE=whole"},
       1000,
       700,
       {0, 37, 1000, 625}},
      {"whole-factors-full-screen", 1920, 1080, {"--scale=whole"}, 0, 0, {320, 140, 1280, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    XServer x(c.screen_width, c.screen_height);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
    WindowManager manager(x.display());
    ASSERT_TRUE(manager.running()) << "no window manager (Debian package openbox)";
    std::vector<std::string> arguments, environment;
    for (const std::string& a : c.arguments)
      (a.find('=') != std::string::npos && a[0] != '-' ? environment : arguments).push_back(a);
    WindowGame game(x, kAlefStories, arguments, environment);
    ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
    ASSERT_TRUE(game.WaitForCells([](const ScreenDump& d) { return Shows(d, "\"Zimrona\""); }));
    if (c.window_width > 0) {
      RunCommand({"xdotool", "windowsize", "--sync", game.window(), std::to_string(c.window_width),
                  std::to_string(c.window_height)},
                 x.display());
    } else if (c.window_width == 0) {
      game.Key("F11");
    }
    const auto placed = game.WaitForCells([&c](const ScreenDump& d) {
      return d.width == c.place.width && d.height == c.place.height && d.left == c.place.left &&
             d.top == c.place.top;
    });
    const auto last = game.Dump();
    ASSERT_TRUE(placed) << "the picture is not " << c.place.width << "x" << c.place.height << " at "
                        << c.place.left << "," << c.place.top << " but "
                        << (last ? std::to_string(last->width) + "x" +
                                       std::to_string(last->height) + " at " +
                                       std::to_string(last->left) + "," + std::to_string(last->top)
                                 : "none");
    ExpectWindowShowsCells(game, *placed, c.name);
    if (c.window_width == 1000 && arguments == std::vector<std::string>{"--window"}) {
      // The play screen's 40 columns, glyphs doubled in width, at the same size.
      game.Key("v");
      const auto play = game.WaitForCells(
          [](const ScreenDump& d) { return d.columns == 40 && Count(d, kHiddenMark) == 3; });
      ASSERT_TRUE(play) << "no play screen";
      ExpectWindowShowsCells(game, *play, std::string(c.name) + "-play");
    }
    ASSERT_TRUE(CloseWindow(x.display(), game.window()));
    EXPECT_EQ(game.WaitExit(), 0) << game.Errors();
  }
}

// The window carries the desktop entry's picture as its icon.
TEST(WindowEndToEnd, TheWindowCarriesTheGamesIcon) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  WindowGame game(x, kAlefStories, {"--window"});
  ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
  const auto icon = ReadWindowIcon(x.display(), game.window());
  ASSERT_TRUE(icon) << "the window has no icon";
  // The desktop entry's picture, rendered as the desktop renders it.
  TempFolder folder;
  const std::string png = folder / "icon.png", rgba = folder / "icon.rgba";
  const std::string size = std::to_string(icon->width);
  ASSERT_EQ(RunCommand({"rsvg-convert", "-w", size, "-h", size, "-o", png,
                        std::string(ZIMRONA_SOURCE_DIR) + "/data/icons/zimrona.svg"},
                       x.display())
                .exit_code,
            0);
  ASSERT_EQ(
      RunCommand({"/usr/bin/convert", png, "-depth", "8", "RGBA:" + rgba}, x.display()).exit_code,
      0);
  std::ifstream in(rgba, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), icon->pixels.size() * 4);
  int differing = 0;
  for (std::size_t i = 0; i < icon->pixels.size(); ++i) {
    const std::uint32_t p = icon->pixels[i];
    const auto byte = [&bytes, i](std::size_t k) {
      return static_cast<int>(static_cast<unsigned char>(bytes[4 * i + k]));
    };
    const int alpha = static_cast<int>(p >> 24);
    bool same = std::abs(alpha - byte(3)) <= 2;
    // Where it shows (not transparent), its colour too.
    if (alpha > 16) {
      same = same && std::abs(static_cast<int>((p >> 16) & 0xFF) - byte(0)) <= 2 &&
             std::abs(static_cast<int>((p >> 8) & 0xFF) - byte(1)) <= 2 &&
             std::abs(static_cast<int>(p & 0xFF) - byte(2)) <= 2;
    }
    differing += same ? 0 : 1;
  }
  EXPECT_EQ(differing, 0) << "of " << icon->pixels.size() << " pixels";
  ASSERT_TRUE(CloseWindow(x.display(), game.window()));
  EXPECT_EQ(game.WaitExit(), 0);
}

// A game that ends before its first screen, or with messages, as started from a desktop's menu
// (no terminal, its standard output thrown away): the window shows the messages in the old text
// screen's grey on black until a key or the close, and standard error has the same words.
TEST(WindowEndToEnd, EndMessagesShowInTheWindowUntilAKey) {
  // Topic 1 disabled: the story file's only topic, and not all twenty of them.
  std::string topic_one_disabled(738, '\0');
  topic_one_disabled[2] = '\x02';
  struct Case {
    const char* name;
    std::string stories;
    std::function<void(const fs::path&)> prepare;
    std::string words;  // in the window and on standard error
    int exit_code;
    bool closed;  // the window closed instead of a key
  };
  const Case cases[] = {
      {"no stories.dat", "", {}, "stories.dat: no such file in ", 2, false},
      {"a short teacher.def", kAlefStories,
       [](const fs::path& folder) { std::ofstream(folder / "teacher.def") << "short"; },
       "teacher.def: read error (I/O error 100)", 100, false},
      {"every topic disabled", kAlefStories,
       [&topic_one_disabled](const fs::path& folder) {
         std::ofstream(folder / "teacher.def", std::ios::binary) << topic_one_disabled;
       },
       "ERROR!", 0, true},
      {"stories.dat that cannot be read", "",
       [](const fs::path& folder) { fs::create_directory(folder / "stories.dat"); },
       "stories.dat: access denied in ", 5, false},
  };
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Not in network mode, which reads the teacher's file from the network drive.
    WindowGame game(x, c.stories, {}, {"LIMKOS"}, c.prepare);
    ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
    const auto shown = game.WaitForCells([&c](const ScreenDump& d) {
      return d.columns == 80 && Shows(d, c.words) && d.cursor_visible;
    });
    ASSERT_TRUE(shown) << "the window does not show \"" << c.words << "\": " << game.Errors();
    // From the top left, grey on black, the cursor below.
    EXPECT_EQ(shown->cells[0], static_cast<std::uint8_t>(c.words[0]));
    EXPECT_EQ(shown->cells[1], 0x07);
    EXPECT_EQ(shown->cursor_row, 2);
    ExpectWindowShowsCells(game, *shown, c.name);
    EXPECT_NE(game.Errors().find(c.words), std::string::npos) << game.Errors();
    // It stays until it is answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(game.Exited());
    if (c.closed) {
      ASSERT_TRUE(CloseWindow(x.display(), game.window()));
    } else {
      game.Key("space");
    }
    EXPECT_EQ(game.WaitExit(), c.exit_code) << game.Errors();
  }
}

// The sound failing to open must leave the window alone: SDL's video and audio are one library,
// and the sound gives back only its own part of it.
TEST(WindowEndToEnd, TheWindowGoesOnWhenTheSoundCannotOpen) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  WindowGame game(x, kAlefStories, {"--window"},
                  {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/nonexistent-folder/sound.raw"});
  ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
  ASSERT_TRUE(game.WaitForCells([](const ScreenDump& d) { return Shows(d, "\"Zimrona\""); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the sound's start has failed
  game.Key("v");
  const auto play = game.WaitForCells(
      [](const ScreenDump& d) { return d.columns == 40 && Count(d, kHiddenMark) == 3; });
  ASSERT_TRUE(play) << "no play screen: " << Describe(game.Dump()) << " " << game.Errors();
  ExpectWindowShowsCells(game, *play, "no-sound");
  ASSERT_TRUE(CloseWindow(x.display(), game.window()));
  EXPECT_EQ(game.WaitExit(), 0) << game.Errors();
}

// The idle window waits without a bound of its own: an end signal must still end it at once, with
// 128 + the signal, whichever of the game's threads it strikes.
TEST(WindowEndToEnd, AnEndSignalEndsTheIdleGameAtOnce) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    WindowGame game(x, kAlefStories, {"--window"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
    ASSERT_TRUE(game.WaitForCells([](const ScreenDump& d) { return Shows(d, "\"Zimrona\""); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into an idle wait
    const auto sent = Clock::now();
    game.Signal(signal_number);
    EXPECT_EQ(game.WaitExit(2000), 128 + signal_number) << game.Errors();
    // Well under the 1 s that a key poll may sleep, with room for a sanitized build on a busy
    // machine to run its exit steps.
    EXPECT_LT(MsSince(sent), 800);
  }
}

// Closed at once, the window may be gone before the sound has opened on its thread: the game still
// ends with 0 and nothing complains.
TEST(WindowEndToEnd, ClosingBeforeTheSoundHasOpenedEndsTheGameWithZero) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    WindowGame game(x, kAlefStories, {"--window"}, {"SDL_AUDIODRIVER=disk"});
    ASSERT_TRUE(game.WaitForWindow(10'000, false)) << game.Errors();
    ASSERT_TRUE(CloseWindow(x.display(), game.window()));
    EXPECT_EQ(game.WaitExit(), 0) << game.Errors();
  }
}

TEST(WindowEndToEnd, LosingTheDisplayEndsTheGameWithAMessage) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  WindowGame game(x, kAlefStories, {"--window"});
  ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
  ASSERT_TRUE(game.WaitForCells([](const ScreenDump& d) { return Shows(d, "\"Zimrona\""); }));
  x.Kill();
  EXPECT_EQ(game.WaitExit(), 129);
  EXPECT_NE(game.Errors().find("display went away"), std::string::npos) << game.Errors();
}

// The processes whose parent is this one, with their names; zombies (ended, not yet reaped) are
// reaped here and left out.
std::vector<std::pair<pid_t, std::string>> LivingChildren() {
  std::vector<std::pair<pid_t, std::string>> children;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != getpid()) continue;
    const pid_t pid = std::stoi(name);
    if (state == 'Z') {
      waitpid(pid, nullptr, WNOHANG);
      continue;
    }
    children.emplace_back(pid, stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
  }
  return children;
}

// With a display and no session message bus, SDL's start would have one launched (dbus-launch,
// dbus-daemon), and it lived on after the game. This process is made the one that inherits every
// orphan the game leaves, so whatever the game started and left behind shows up here.
TEST(WindowEndToEnd, NothingTheGameStartedOutlivesIt) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start (Debian package xvfb)";
  std::set<pid_t> before;
  for (const auto& [pid, name] : LivingChildren()) before.insert(pid);
  {
    WindowGame game(x, kAlefStories, {"--window"},
                    {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "SDL_AUDIODRIVER"});
    ASSERT_TRUE(game.WaitForWindow()) << game.Errors();
    ASSERT_TRUE(game.WaitForCells([](const ScreenDump& d) { return Shows(d, "\"Zimrona\""); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));  // the sound has started
    ASSERT_TRUE(CloseWindow(x.display(), game.window()));
    EXPECT_EQ(game.WaitExit(), 0) << game.Errors();
  }
  // A process that forks in two takes a moment to show as the orphan it is.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string left;
  for (const auto& [pid, name] : LivingChildren()) {
    if (before.count(pid) != 0) continue;
    left += name + " ";
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(left, "") << "left running after the game";
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

TEST(WindowEndToEnd, WithoutADisplayTheWindowIsRefused) {
  std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + ZIMRONA_GAME +
                        " --window 2>&1 </dev/null";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, out) != nullptr) text += buffer;
  const int status = pclose(out);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(text.find("no display"), std::string::npos) << text;
}

}  // namespace
