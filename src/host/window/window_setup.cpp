// Opening the window: SDL's video loaded and started, the window made at twice the picture's size
// or the largest that fits; and closing it again.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/posix/monotonic_clock.h"
#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"
#include "host/window/private/xlib_hooks.h"
#include "host/window/window_icon.h"

namespace {

constexpr const char* kTitle = "Zimrona";

// The calls of the window that is open, for the waker of its waits.
const SdlLibrary* woken_sdl = nullptr;

// On the signal waker's thread: an event of no meaning ends the window's wait, which then looks at
// the signal.
void WakeTheWindow() {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  woken_sdl->SDL_PushEvent(&event);
}

}  // namespace

bool WindowConsole::Open(std::string& error) {
  sdl_ = LoadSdl(error);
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

  // At twice the picture's size where the screen has room, else as large as it has room for.
  int width = kVideoWidth, height = kVideoHeight;
  SDL_Rect usable{};
  if (sdl_->SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    const PicturePlace room =
        PlacePicture(std::min(usable.w, kVideoWidth * kFirstScale),
                     std::min(usable.h - kFrameAllowance, kVideoHeight * kFirstScale), scale_mode_);
    if (room.left >= 0 && room.top >= 0 && room.width >= kVideoWidth) {
      width = room.width;
      height = room.height;
    }
  }
  // Hidden until it shows the game's first screen (ShowWhenReady).
  window_ = sdl_->SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    error = sdl_->SDL_GetError();
    sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  sdl_->SDL_SetWindowMinimumSize(window_, kVideoWidth, kVideoHeight);
  // The desktop entry's picture, for the window's frame and the task bar.
  if (kWindowIconSize > 0) {
    SDL_Surface* icon = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<unsigned char*>(kWindowIcon), kWindowIconSize, kWindowIconSize, 32,
        kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon != nullptr) {
      sdl_->SDL_SetWindowIcon(window_, icon);
      sdl_->SDL_FreeSurface(icon);
    }
  }
  sdl_->SDL_StartTextInput();
  woken_sdl = sdl_;
  SetEndSignalWaker(WakeTheWindow);
  blink_start_ms_ = MonotonicNowMs();
  opened_ms_ = blink_start_ms_;
  shown_ = false;
  layout_stale_ = true;

  OpenTimingLog();
  if (const char* dump = std::getenv("ZIMRONA_SCREEN_DUMP"); dump != nullptr) dump_path_ = dump;
  return true;
}

void WindowConsole::Close() {
  if (window_ == nullptr) return;
  // No wake may go through the window once it is gone (the X library would end the process).
  SetEndSignalWaker(nullptr);
  sdl_->SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  // SDL counts the users of its parts without a lock: the runner has stopped the sound (its start
  // too, when the window is closed in the first moments) before the window closes.
  sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  CloseTimingLog();
}
