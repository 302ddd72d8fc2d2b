// Opening the window: SDL's video loaded and started, the window made at the largest whole scale
// that fits; and closing it again.
#include <cstdlib>
#include <cstring>

#include "host/window/private/window_backend.h"
#include "host/window/private/window_clock.h"
#include "host/window/private/xlib_hooks.h"

namespace {

constexpr const char* kTitle = "Zimrona";

}  // namespace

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
  blink_start_ms_ = WindowNowMs();
  layout_stale_ = true;

  OpenTimingLog();
  if (const char* dump = std::getenv("ZIMRONA_SCREEN_DUMP"); dump != nullptr) dump_path_ = dump;
  return true;
}

void WindowConsole::Close() {
  if (window_ == nullptr) return;
  sdl_->SDL_DestroyWindow(window_);
  window_ = nullptr;
  surface_ = nullptr;
  // SDL counts the users of its parts without a lock: the runner has stopped the sound (its start
  // too, when the window is closed in the first moments) before the window closes.
  sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO);
  CloseTimingLog();
}
