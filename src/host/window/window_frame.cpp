// One frame: the video card renders the cells, the changed rows go to the window, and the frame's
// records are written when the environment asks for them.
#include "host/window/private/window_backend.h"
#include "host/window/private/window_clock.h"

void WindowConsole::Draw() {
  if (!have_view_ || window_ == nullptr) return;
  if (layout_stale_ && !Layout()) return;
  const BlinkPhase phase = BlinkPhaseAt(WindowNowMs() - blink_start_ms_);
  const std::uint32_t rows = card_.Render(view_, phase);
  if (rows == 0 && !update_all_) return;
  const long long drawn_from = WindowNowNs();
  Blit(rows);
  const long long drawn = WindowNowNs();
  if (update_all_) {
    sdl_->SDL_UpdateWindowSurface(window_);
    update_all_ = false;
  } else {
    UpdateRows();
  }
  ++frames_;
  // A key's frame is the first after the program took the key.
  const bool key_answered = key_ns_ >= 0 && typed_.empty();
  LogFrame(drawn_from, drawn, key_answered);
  if (key_answered) key_ns_ = -1;
  if (!dump_path_.empty()) DumpFrame(phase);
}
