// F11: full screen and back.
#include "host/window/private/window_backend.h"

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
