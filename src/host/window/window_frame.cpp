// One frame: the video card renders the cells, the changed rows go to the window, and the frame's
// records are written when the environment asks for them.
#include "host/posix/monotonic_clock.h"
#include "host/window/private/window_backend.h"

void WindowConsole::ShowWhenReady() {
  if (shown_ || window_ == nullptr) return;
  bool blank = true;
  const std::uint8_t* cells = have_view_ ? view_.cells : nullptr;
  for (int i = 0; cells != nullptr && blank && i < ViewColumns(view_) * kVideoRows; ++i) {
    const std::uint8_t glyph = cells[2 * i];
    const std::uint8_t attribute = cells[2 * i + 1];
    blank = (glyph == ' ' || glyph == 0 || glyph == 0xFF) && (attribute & 0x70) == 0;
  }
  if (blank && MonotonicNowMs() - opened_ms_ < kLongestHiddenMs) return;
  // Without a window manager SDL gives the window the keyboard as it maps it.
  sdl_->SDL_ShowWindow(window_);
  shown_ = true;
  update_all_ = true;
}

void WindowConsole::Draw() {
  ShowWhenReady();
  if (!have_view_ || window_ == nullptr) return;
  if (layout_stale_ && !Layout()) return;
  const BlinkPhase phase = BlinkPhaseAt(MonotonicNowMs() - blink_start_ms_);
  const std::uint32_t rows = card_.Render(view_, phase);
  view_ = card_.ShownView();
  if (rows == 0 && !update_all_) return;
  const long long drawn_from = MonotonicNowNs();
  Blit(rows);
  const long long drawn = MonotonicNowNs();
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
