// The window's events: keys and typed text into the keys waiting, a closed window or a lost
// display as the end of the game, and the end signals looked at between them.
#include <algorithm>
#include <cstdio>

#include "host/posix/monotonic_clock.h"
#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"
#include "host/window/private/xlib_hooks.h"
#include "host/window/window_host.h"
#include "host/window/window_keys.h"
#include "platform/exit_chain.h"

void WindowConsole::End(int code) {
  if (end_code_ == 0) end_code_ = code;
  if (!running_) return;
  running_ = false;  // once: the exit steps that follow may draw, and must not end it again
  Halt(code);
}

void WindowConsole::CheckSignals() {
  if (!running_) return;
  if (const int signal_number = WindowEndSignal(); signal_number != 0) End(128 + signal_number);
}

void WindowConsole::KeysTyped(std::size_t before) {
  // Every key is handed over; the screen unit's buffer keeps what the old keyboard's kept, so a key
  // held down while the game is busy (a tune) does not run on long after it is let go.
  if (typed_.size() != before && key_ns_ < 0) key_ns_ = MonotonicNowNs();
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

void WindowConsole::Wait(int timeout_ms) {
  if (window_ == nullptr) return;
  SDL_Event event;
  if (sdl_->SDL_WaitEventTimeout(&event, std::max(timeout_ms, 0)) == 1) {
    Handle(event);
    while (window_ != nullptr && sdl_->SDL_PollEvent(&event) == 1) Handle(event);
  }
  CheckSignals();
}
