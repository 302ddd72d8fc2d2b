// The game in its own window on a real X server: what the window shows, pixel for pixel, is the
// video card's picture of the cells the game holds (the settings screen, play with a wrong and a
// right letter and the blinking cursor, the end menu); keys typed on the keyboard reach the game;
// closing the window ends it with 0, losing the display with a message and 129.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/window/screen_dump.h"
#include "platform/video_card.h"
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
  WindowGame(const XServer& x, const std::string& stories, std::vector<std::string> arguments,
             const std::vector<std::string>& environment = {})
      : display_(x.display()) {
    std::string pattern = (fs::temp_directory_path() / "zimrona-window-XXXXXX").string();
    folder_ = mkdtemp(pattern.data());
    std::ofstream(folder_ / "stories.dat", std::ios::binary) << stories;
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder_.c_str()) != 0) _exit(126);
      // Standard input is no terminal, as when a desktop's menu starts the game.
      freopen("/dev/null", "r", stdin);
      freopen((folder_ / "out.txt").c_str(), "w", stdout);
      freopen((folder_ / "err.txt").c_str(), "w", stderr);
      setenv("DISPLAY", display_.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      setenv("ZIMRONA_SCREEN_DUMP", (folder_ / "screen").c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("LIMKOS", "1", 1);  // silent: no tune holds a screen up
      for (const std::string& entry : environment) {
        const auto equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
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

// The phase of the blinks at which the video card's picture of the cells, placed and scaled as the
// window says, is exactly what the window shows, the black around it included; nullopt when it
// is none of them.
std::optional<BlinkPhase> MatchingPhase(const Picture& shot, const ScreenDump& dump) {
  for (const BlinkPhase phase : {BlinkPhase{true, true}, BlinkPhase{true, false},
                                 BlinkPhase{false, true}, BlinkPhase{false, false}}) {
    VideoCard card;
    card.Render(dump.View(), phase);
    bool same = true;
    for (int y = 0; same && y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        const int px = (x - dump.left) / dump.scale, py = (y - dump.top) / dump.scale;
        const bool inside =
            x >= dump.left && y >= dump.top && px < kVideoWidth && py < kVideoHeight;
        const std::uint32_t rgba = inside ? card.Pixels()[py * kVideoWidth + px] : RgbaPixel(0);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&rgba);
        const std::uint32_t expected =
            (std::uint32_t{bytes[0]} << 16) | (std::uint32_t{bytes[1]} << 8) | bytes[2];
        if (shot.At(x, y) != expected) {
          same = false;
          break;
        }
      }
    }
    if (same) return phase;
  }
  return std::nullopt;
}

// Reads the window back until it shows the cells of the game's last frame at some blink phase
// (a frame drawn while xwd reads can spoil one reading); fails the test when it never does.
std::optional<BlinkPhase> ExpectWindowShowsCells(WindowGame& game, const ScreenDump& cells,
                                                 const std::string& name) {
  std::optional<Picture> last;
  for (int attempt = 0; attempt < 5; ++attempt) {
    last = ReadWindow(game.display(), game.window());
    const std::optional<ScreenDump> after = game.Dump();
    if (!last || !after || !SameCells(cells, *after)) continue;
    EXPECT_EQ(last->width, kVideoWidth * after->scale + 2 * after->left) << name;
    EXPECT_EQ(last->height, kVideoHeight * after->scale + 2 * after->top) << name;
    if (const auto phase = MatchingPhase(*last, *after)) return phase;
  }
  const std::string path =
      (fs::temp_directory_path() / ("zimrona-window-" + name + ".ppm")).string();
  if (last) SavePicture(*last, path);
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
    while (!(block && letter) && MsSince(start) < 5000) {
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
