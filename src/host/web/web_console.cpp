#include "host/web/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/web/web_clock.h"
#include "host/web/web_page.h"
#include "platform/cp862.h"
#include "platform/exit_chain.h"

namespace {

long long NowMs() {
  return static_cast<long long>(std::floor(PageNowMs()));
}

}  // namespace

void WebConsole::Present(const ScreenView& view) {
  const std::size_t bytes = static_cast<std::size_t>(view.columns * view.rows * 2);
  std::memcpy(cells_.data(), view.cells, std::min(bytes, cells_.size()));
  view_ = view;
  view_.cells = cells_.data();
  shown_ = true;
  PageShowCells(cells_.data(), view.columns, view.cursor_column, view.cursor_row,
                view.cursor_visible);
  Redraw();
}

void WebConsole::Redraw() {
  if (!shown_) return;
  std::uint32_t changed = card_.Render(view_, BlinkPhaseAt(NowMs()));
  // Each run of changed text rows goes to the canvas as one band of pixels.
  int row = 0;
  while (changed != 0) {
    while ((changed & 1U) == 0) {
      changed >>= 1;
      ++row;
    }
    const int first = row;
    while ((changed & 1U) != 0) {
      changed >>= 1;
      ++row;
    }
    PageShowPicture(card_.Pixels(), first * kGlyphHeight, row * kGlyphHeight);
  }
}

void WebConsole::WaitWithBlink(int ms) {
  const long long deadline = NowMs() + ms;
  for (;;) {
    const long long now = NowMs();
    if (now >= deadline) return;
    PageWait(std::min(static_cast<int>(deadline - now), MsUntilRedraw(now)), false);
    HaltOnRestart();
    Redraw();
  }
}

int WebConsole::MsUntilRedraw(long long now) const {
  return shown_ && ViewBlinks(view_) ? MsUntilBlinkChange(now) : kNoBlinkMs;
}

void WebConsole::WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) {
  // A turn of the blinking ends the wait early, which a wait for keys may do: the game asks again
  // at once, and its Present draws the new phase. So the page wakes for a poll or a blink, never
  // for both.
  if (queued_.empty() && timeout_ms > 0) {
    PageWait(std::min(timeout_ms, MsUntilRedraw(NowMs())), true);
  }
  HaltOnRestart();
  keys.insert(keys.end(), queued_.begin(), queued_.end());
  queued_.clear();
}

void WebConsole::CollectKeys(std::deque<PcKey>& keys) {
  keys.insert(keys.end(), queued_.begin(), queued_.end());
  queued_.clear();
}

void WebConsole::Sleep(int milliseconds) {
  PageSoundSlept(milliseconds);
  WaitWithBlink(milliseconds);
}

void WebConsole::QueueKey(PcKey key) {
  queued_.push_back(key);
}

bool WebConsole::TakeRestart() {
  const bool asked = restart_asked_;
  restart_asked_ = false;
  return asked;
}

void WebConsole::WaitForAnyKey() {
  queued_.clear();
  while (queued_.empty() && !restart_asked_) {
    // Only a key, a new start or a turn of the blinking ends the wait before its time.
    PageWait(MsUntilRedraw(NowMs()), true);
    Redraw();
  }
  queued_.clear();
}

void WebConsole::HaltOnRestart() const {
  // Unwinds the game to its runner, which runs its exit steps; the page's loop then starts afresh.
  if (restart_asked_) Halt(0);
}

WebConsole& PageConsole() {
  static WebConsole console;
  return console;
}

// --- Called by the page's key handlers. ---

extern "C" {

EMSCRIPTEN_KEEPALIVE void zimrona_key(int ch, int scan) {
  const PageCall call;
  PageConsole().QueueKey(PcKey{static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(scan)});
}

// A typed character, as every host takes one. Returns 1 when the game takes it.
EMSCRIPTEN_KEEPALIVE int zimrona_key_text(int code_point) {
  if (code_point < 0) return 0;
  const auto byte = TypedCharacterByte(static_cast<char32_t>(code_point));
  if (!byte) return 0;
  zimrona_key(*byte, 0);
  return 1;
}

EMSCRIPTEN_KEEPALIVE void zimrona_restart() {
  const PageCall call;
  PageConsole().AskRestart();
}

}  // extern "C"
