// The window console: the video card draws the cells, SDL shows them in a window's own pixels (its
// surface) and hands over the keys; every wait is SDL_WaitEventTimeout, so an idle game sleeps.
#include "host/window/window_console.h"

#include <dlfcn.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "host/audio/sdl_speaker.h"
#include "host/posix/posix_signals.h"
#include "host/window/screen_dump.h"
#include "host/window/sdl_video.h"
#include "host/window/window_keys.h"
#include "host/window/x11_errors.h"
#include "platform/console_backend.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "platform/video_card.h"

namespace {

constexpr const char* kTitle = "Zimrona";
// The window opens at this scale when the screen has room for it, else at the largest that fits.
constexpr int kFirstScale = 2;
// Room left for the window's frame and the desktop's bars when the first scale is chosen.
constexpr int kFrameAllowance = 64;
// The longest single wait: a signal may wake another of the game's threads instead of the one that
// waits for the window, so the signals are looked at least this often.
constexpr int kLongestWaitMs = 100;

constexpr std::size_t kMostKeysWaiting = 16;

constexpr char kDisplayLost[] = "Zimrona: the display went away; the game ends.\n";

// An end signal (SIGTERM, SIGINT, SIGHUP, SIGQUIT) ends the game through its exit steps with 128 +
// the signal, as in the terminal; the handler only records it. A stop (Ctrl-Z in the shell that
// started the game) keeps its ordinary effect: a window needs nothing given back.
// Set on whichever thread the signal strikes (the tick or the sound thread too), read by the main
// thread: an atomic, which is lock-free and so safe in a handler.
std::atomic<int> end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnEndSignal(int signal_number) {
  int none = 0;
  end_signal.compare_exchange_strong(none, signal_number);
}

void InstallEndSignals() {
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
    InstallSignalHandler(signal_number, OnEndSignal, SA_RESTART);
  // A closed pipe (standard output of a launcher that went away) must not kill the game mid-step.
  signal(SIGPIPE, SIG_IGN);
}

long long NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long NowMs() {
  return NowNs() / 1'000'000;
}

// Xlib's display, by name only: its header's macros (None, Bool, Status) have no place here.
struct _XDisplay;
using XIOErrorHandler = int (*)(_XDisplay*);

// Xlib calls this when the connection to the X server breaks and ends the process when it returns,
// so it never returns: the words on standard error, then the end. Nothing of the game may run on
// from inside Xlib.
int OnDisplayLost(_XDisplay*) {
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, kDisplayLost, sizeof kDisplayLost - 1);
  _exit(kDisplayLostCode);
}

// SDL loads Xlib itself; the handler goes into that same copy.
void WatchX11Connection() {
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (xlib == nullptr) return;
  using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
  auto set_handler = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"));
  if (set_handler != nullptr) set_handler(OnDisplayLost);
  dlclose(xlib);
}

class WindowConsole : public ConsoleBackend {
 public:
  bool Open(std::string& error);
  void Close();
  // True while the program runs: only then may a closed window or a signal halt it.
  void SetRunning(bool running) { running_ = running; }
  int EndCode() const { return end_code_; }

  void Present(const ScreenView& view) override;
  void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) override;
  void Sleep(int milliseconds) override;

 private:
  // Waits up to timeout_ms for an event, then handles every event that is there.
  void Wait(int timeout_ms);
  void Handle(const SDL_Event& event);
  // After keys were decoded into typed_ (which held `before` keys): the buffer's limit, the timing.
  void KeysTyped(std::size_t before);
  void End(int code);
  void CheckSignals();
  void ToggleFullScreen();
  int UntilBlinkChange() const;
  // Draws what changed since the last frame, if anything did.
  void Draw();
  bool Layout();
  void Blit(std::uint32_t rows);
  void UpdateRows(std::uint32_t rows);
  void AfterFrame();

  const SdlVideo* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  // The window's pixels; SDL makes new ones when the window's size changes.
  SDL_Surface* surface_ = nullptr;
  bool layout_stale_ = true;
  bool update_all_ = true;
  int scale_ = 1, left_ = 0, top_ = 0;
  int windowed_width_ = 0, windowed_height_ = 0;  // the size before full screen
  // The surface's pixel for each colour of the palette, by the top two bits of red, green and blue
  // (each colour's components are 00, 55, AA or FF, so these tell them apart).
  std::array<std::uint32_t, 64> mapped_{};
  std::vector<std::uint32_t> scaled_row_;

  VideoCard card_;
  std::array<std::uint8_t, kScreenMemoryBytes> cells_{};
  ScreenView view_{cells_.data(), 80, 25, 1, 1, false};
  bool have_view_ = false;
  long long blink_start_ms_ = 0;
  // Keys that came while the program slept, for its next look.
  std::deque<PcKey> typed_;
  bool running_ = false;
  bool closed_ = false;
  int end_code_ = 0;

  // For the benchmarks and the tests, when the environment asks: a line for each frame and for
  // each key's time to its frame (ZIMRONA_TIMING_LOG), and the cells of each frame
  // (ZIMRONA_SCREEN_DUMP).
  std::FILE* timing_log_ = nullptr;
  long long key_ns_ = -1;
  std::string dump_path_;
  std::uint32_t frames_ = 0;
};

WindowConsole console;

void CloseStep() {
  console.SetRunning(false);
  console.Close();
}

bool WindowConsole::Open(std::string& error) {
  sdl_ = LoadSdlVideo(error);
  if (sdl_ == nullptr) return false;
  // The game has its own handling of Ctrl-C and of its end; a game left idle on a desktop must not
  // keep the screen saver away.
  sdl_->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_->SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  ForgiveRequestsToAWindowGone();
  if (sdl_->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = sdl_->SDL_GetError();
    return false;
  }
  // The sound opens on a thread of its own, and SDL would tell of its devices with events pushed
  // from there, waking this thread through the window: through one already gone, when the game
  // ends before the sound has opened, which ends the process in the X library. The game has no use
  // for them.
  sdl_->SDL_EventState(SDL_AUDIODEVICEADDED, SDL_IGNORE);
  sdl_->SDL_EventState(SDL_AUDIODEVICEREMOVED, SDL_IGNORE);
  const char* driver = sdl_->SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    WatchX11Connection();
    // X11 takes the changed rows straight into the window (shared memory). SDL would otherwise put
    // a 3D renderer behind the window's pixels, which redraws the whole window for every row and,
    // without a graphics card, costs several threads' worth of CPU.
    sdl_->SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }

  int scale = 1;
  SDL_Rect usable{};
  if (sdl_->SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    for (int s = kFirstScale; s > 1; --s) {
      if (kVideoWidth * s <= usable.w && kVideoHeight * s + kFrameAllowance <= usable.h) {
        scale = s;
        break;
      }
    }
  }
  window_ = sdl_->SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   kVideoWidth * scale, kVideoHeight * scale, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = sdl_->SDL_GetError();
    sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  sdl_->SDL_SetWindowMinimumSize(window_, kVideoWidth, kVideoHeight);
  sdl_->SDL_StartTextInput();
  blink_start_ms_ = NowMs();
  layout_stale_ = true;

  if (const char* log = std::getenv("ZIMRONA_TIMING_LOG"); log != nullptr && *log != '\0') {
    timing_log_ = std::fopen(log, "w");
  }
  if (const char* dump = std::getenv("ZIMRONA_SCREEN_DUMP"); dump != nullptr) dump_path_ = dump;
  return true;
}

void WindowConsole::Close() {
  if (window_ == nullptr) return;
  sdl_->SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  // SDL counts the users of its parts without a lock, and the sound's thread may still be starting
  // SDL's audio (a window closed in the first moments): let it finish first, a second at most.
  WaitForSpeakerAudio(1000);
  sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (timing_log_ != nullptr) {
    std::fclose(timing_log_);
    timing_log_ = nullptr;
  }
}

void WindowConsole::End(int code) {
  if (end_code_ == 0) end_code_ = code;
  if (!running_) return;
  running_ = false;  // once: the exit steps that follow may draw, and must not end it again
  Halt(code);
}

void WindowConsole::CheckSignals() {
  if (!running_) return;
  if (const int signal_number = end_signal.load(); signal_number != 0) End(128 + signal_number);
}

void WindowConsole::KeysTyped(std::size_t before) {
  // The old keyboard's buffer held 16 keys and dropped those typed beyond them, so a key held down
  // while the game is busy (a tune) does not run on long after it is let go.
  while (typed_.size() > kMostKeysWaiting) typed_.pop_back();
  if (typed_.size() != before && key_ns_ < 0) key_ns_ = NowNs();
}

void WindowConsole::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: {
      const std::size_t before = typed_.size();
      const WindowKeyAction action =
          DecodeWindowKey(event.key.keysym.sym, event.key.keysym.scancode, event.key.keysym.mod,
                          event.key.repeat != 0, typed_);
      if (action == WindowKeyAction::kToggleFullScreen) ToggleFullScreen();
      KeysTyped(before);
      return;
    }
    case SDL_TEXTINPUT: {
      const std::size_t before = typed_.size();
      DecodeWindowText(event.text.text, typed_);
      KeysTyped(before);
      return;
    }
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // As a confirmed quit: the game ends through its exit steps, with code 0.
          closed_ = true;
          End(0);
          return;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          layout_stale_ = true;
          return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          update_all_ = true;
          return;
        default:
          return;
      }
    case SDL_QUIT:
      // Without a closed window first, this is the display going away (a compositor that ended).
      if (!closed_) {
        std::fputs(kDisplayLost, stderr);
        End(kDisplayLostCode);
      }
      return;
    default:
      return;
  }
}

void WindowConsole::ToggleFullScreen() {
  const bool full = (sdl_->SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!full) sdl_->SDL_GetWindowSize(window_, &windowed_width_, &windowed_height_);
  sdl_->SDL_SetWindowFullscreen(window_,
                                full ? 0U : static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
  // Back from full screen the window takes its size from before again, even where no window
  // manager made it full (SDL would otherwise go on drawing for the screen's size).
  if (full && windowed_width_ > 0) {
    sdl_->SDL_SetWindowSize(window_, windowed_width_, windowed_height_);
  }
  layout_stale_ = true;
}

void WindowConsole::Wait(int timeout_ms) {
  if (window_ == nullptr) return;
  SDL_Event event;
  if (sdl_->SDL_WaitEventTimeout(&event, std::max(timeout_ms, 0)) == 1) {
    Handle(event);
    while (window_ != nullptr && sdl_->SDL_PollEvent(&event) == 1) Handle(event);
  }
  CheckSignals();
}

int WindowConsole::UntilBlinkChange() const {
  if (!have_view_ || !ViewBlinks(view_)) return kLongestWaitMs;
  // One past the turn, so that the phase has turned when we look.
  return std::min(kLongestWaitMs, MsUntilBlinkChange(NowMs() - blink_start_ms_) + 1);
}

void WindowConsole::Present(const ScreenView& view) {
  const int columns = view.columns == 40 ? 40 : 80;
  std::memcpy(cells_.data(), view.cells, static_cast<std::size_t>(columns * kVideoRows * 2));
  view_ = view;
  view_.columns = columns;
  view_.rows = kVideoRows;
  view_.cells = cells_.data();
  have_view_ = true;
  CheckSignals();
  Draw();
}

void WindowConsole::WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) {
  CheckSignals();
  // The program asks again only after it has drawn what a key changed: a key that changed
  // nothing has no frame to time.
  if (typed_.empty()) key_ns_ = -1;
  const long long deadline = NowMs() + timeout_ms;
  for (;;) {
    if (!typed_.empty()) {
      keys.insert(keys.end(), typed_.begin(), typed_.end());
      typed_.clear();
      return;
    }
    const long long left = deadline - NowMs();
    if (left <= 0 && timeout_ms > 0) return;
    Wait(static_cast<int>(std::clamp<long long>(left, 0, UntilBlinkChange())));
    Draw();
    if (typed_.empty() && left <= 0) return;
  }
}

void WindowConsole::Sleep(int milliseconds) {
  const long long deadline = NowMs() + milliseconds;
  for (;;) {
    const long long left = deadline - NowMs();
    if (left <= 0) return;
    Wait(static_cast<int>(std::min<long long>(left, UntilBlinkChange())));
    Draw();
  }
}

bool WindowConsole::Layout() {
  surface_ = sdl_->SDL_GetWindowSurface(window_);
  if (surface_ == nullptr || surface_->w <= 0 || surface_->h <= 0) return false;
  scale_ = std::max(1, std::min(surface_->w / kVideoWidth, surface_->h / kVideoHeight));
  left_ = (surface_->w - kVideoWidth * scale_) / 2;
  top_ = (surface_->h - kVideoHeight * scale_) / 2;
  // SDL_MapRGB is not among the calls we load; the masks of the surface say the same, for
  // channels of any width.
  const SDL_PixelFormat& format = *surface_->format;
  const auto channel = [](std::uint32_t level, std::uint32_t mask, std::uint8_t shift) {
    const std::uint32_t most = mask >> shift;
    return ((level * most + 127) / 255) << shift;
  };
  for (std::uint32_t key = 0; key < mapped_.size(); ++key) {
    const std::uint32_t r = (key >> 4) * 0x55, g = ((key >> 2) & 3) * 0x55, b = (key & 3) * 0x55;
    mapped_[key] = channel(r, format.Rmask, format.Rshift) |
                   channel(g, format.Gmask, format.Gshift) |
                   channel(b, format.Bmask, format.Bshift) | format.Amask;
  }
  scaled_row_.assign(static_cast<std::size_t>(kVideoWidth * scale_), 0);
  sdl_->SDL_FillRect(surface_, nullptr, mapped_[0]);  // the letterbox's black
  card_.Invalidate();
  layout_stale_ = false;
  update_all_ = true;
  return true;
}

void WindowConsole::Blit(std::uint32_t rows) {
  if (surface_->format->BytesPerPixel != 4) {
    // A surface of another depth (rare): SDL converts and scales each changed row itself; the
    // scale is whole, so its nearest pixel is ours.
    SDL_Surface* picture = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(card_.Pixels()), kVideoWidth, kVideoHeight, 32, kVideoWidth * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (picture == nullptr) return;
    for (int row = 0; row < kVideoRows; ++row) {
      if ((rows & (1U << row)) == 0) continue;
      SDL_Rect from{0, row * kGlyphHeight, kVideoWidth, kGlyphHeight};
      SDL_Rect to{left_, top_ + row * kGlyphHeight * scale_, kVideoWidth * scale_,
                  kGlyphHeight * scale_};
      sdl_->SDL_UpperBlitScaled(picture, &from, surface_, &to);
    }
    sdl_->SDL_FreeSurface(picture);
    return;
  }
  const bool lock = SDL_MUSTLOCK(surface_);
  if (lock && sdl_->SDL_LockSurface(surface_) != 0) return;
  // The part of a scaled row that lies inside the window (all of it unless the window is smaller
  // than the picture).
  const int first_x = std::max(0, left_);
  const int last_x = std::min(surface_->w, left_ + kVideoWidth * scale_);
  auto* base = static_cast<std::uint8_t*>(surface_->pixels);
  for (int row = 0; row < kVideoRows; ++row) {
    if ((rows & (1U << row)) == 0) continue;
    for (int line = row * kGlyphHeight; line < (row + 1) * kGlyphHeight; ++line) {
      const auto* source =
          reinterpret_cast<const std::uint8_t*>(card_.Pixels() + line * kVideoWidth);
      std::uint32_t* out = scaled_row_.data();
      for (int x = 0; x < kVideoWidth; ++x, source += 4) {
        const std::uint32_t pixel =
            mapped_[((source[0] >> 6) << 4) | ((source[1] >> 6) << 2) | (source[2] >> 6)];
        out = std::fill_n(out, scale_, pixel);
      }
      if (last_x <= first_x) continue;
      for (int k = 0; k < scale_; ++k) {
        const int y = top_ + line * scale_ + k;
        if (y < 0 || y >= surface_->h) continue;
        std::memcpy(base + static_cast<std::ptrdiff_t>(y) * surface_->pitch + first_x * 4,
                    scaled_row_.data() + (first_x - left_),
                    static_cast<std::size_t>(last_x - first_x) * 4);
      }
    }
  }
  if (lock) sdl_->SDL_UnlockSurface(surface_);
}

void WindowConsole::UpdateRows(std::uint32_t rows) {
  std::array<SDL_Rect, kVideoRows> rects{};
  int count = 0;
  for (int row = 0; row < kVideoRows;) {
    if ((rows & (1U << row)) == 0) {
      ++row;
      continue;
    }
    int end = row;
    while (end < kVideoRows && (rows & (1U << end)) != 0) ++end;
    SDL_Rect rect{left_, top_ + row * kGlyphHeight * scale_, kVideoWidth * scale_,
                  (end - row) * kGlyphHeight * scale_};
    // Only what lies inside the window.
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.w, surface_->w),
              y1 = std::min(rect.y + rect.h, surface_->h);
    if (x1 > x0 && y1 > y0)
      rects[static_cast<std::size_t>(count++)] = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    row = end;
  }
  if (count > 0) sdl_->SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
}

void WindowConsole::Draw() {
  if (!have_view_ || window_ == nullptr) return;
  if (layout_stale_ && !Layout()) return;
  const BlinkPhase phase = BlinkPhaseAt(NowMs() - blink_start_ms_);
  const std::uint32_t rows = card_.Render(view_, phase);
  if (rows == 0 && !update_all_) return;
  const long long drawn_from = NowNs();
  Blit(rows);
  const long long drawn = NowNs();
  if (update_all_) {
    sdl_->SDL_UpdateWindowSurface(window_);
    update_all_ = false;
  } else {
    UpdateRows(rows);
  }
  ++frames_;
  // A key's frame is the first after the program took the key.
  const bool key_answered = key_ns_ >= 0 && typed_.empty();
  if (timing_log_ != nullptr) {
    const long long now = NowNs();
    std::fprintf(timing_log_, "frame %lld\n", now / 1000);
    // The whole time from the key, then the part spent on the pixels and the part the display
    // took to show them (the present's round trip), in microseconds.
    if (key_answered) {
      std::fprintf(timing_log_, "key %lld %lld %lld\n", (now - key_ns_) / 1000,
                   (drawn - drawn_from) / 1000, (now - drawn) / 1000);
    }
    std::fflush(timing_log_);
  }
  if (key_answered) key_ns_ = -1;
  if (!dump_path_.empty()) {
    ScreenDump dump;
    dump.frame = frames_;
    std::memcpy(dump.cells.data(), cells_.data(), cells_.size());
    dump.columns = view_.columns;
    dump.cursor_column = view_.cursor_column;
    dump.cursor_row = view_.cursor_row;
    dump.cursor_visible = view_.cursor_visible;
    dump.phase = phase;
    dump.scale = scale_;
    dump.left = left_;
    dump.top = top_;
    WriteScreenDump(dump_path_, dump);
  }
}

}  // namespace

bool DisplayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

int RunInWindow(int (*program)()) {
  InstallEndSignals();
  std::string error;
  if (!console.Open(error)) {
    std::fprintf(stderr, "Zimrona cannot open its window: %s\n", error.c_str());
    return kNoWindowCode;
  }
  InstallExitStep(CloseStep);
  SetConsoleBackend(&console);
  int code = 0;
  console.SetRunning(true);
  try {
    code = program();
  } catch (const ProgramHalt& halt) {
    code = halt.code;
    RunExitChain();
  }
  CloseStep();  // at an ordinary end too (after a halt the chain ran it already: it does nothing)
  SetConsoleBackend(nullptr);
  if (console.EndCode() != 0) code = console.EndCode();
  PrintExitMessages(stdout);
  return code;
}
