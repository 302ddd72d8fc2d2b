#include "host/web/private/web_console.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "host/web/private/web_clock.h"
#include "host/web/private/web_page.h"
#include "platform/cp862.h"
#include "platform/exit_chain.h"

namespace {

long long NowMs() {
  return static_cast<long long>(std::floor(PageNowMs()));
}

}  // namespace

void WebConsole::Present(const ScreenView& view) {
  view_ = view;
  shown_ = true;
  Redraw();
  // The page's test hook reads the cells where they stay: the video card's copy.
  PageShowCells(view_.cells, view.columns, view.cursor_column, view.cursor_row,
                view.cursor_visible);
}

void WebConsole::Redraw() {
  if (!shown_) return;
  std::uint32_t changed = card_.Render(view_, BlinkPhaseAt(NowMs()));
  view_ = card_.ShownView();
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
  HandOverKeys(keys);
}

void WebConsole::CollectKeys(std::deque<PcKey>& keys) {
  HandOverKeys(keys);
}

void WebConsole::HandOverKeys(std::deque<PcKey>& keys) {
  // One by one: the deque's insert of a range is 5 KB of machine code, which a slow machine's page
  // reads and compiles before its first screen.
  for (const PcKey& key : queued_) keys.push_back(key);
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

std::string PageNamedKeys() {
  struct NamedKey {
    const char* name;
    PcKey key;
  };
  // The keys the game takes besides typed characters, by the names browsers give them (some older
  // ones give the short names).
  static constexpr NamedKey kNamedKeys[] = {
      {"ArrowUp", {0, kScanUp}},
      {"ArrowDown", {0, kScanDown}},
      {"ArrowLeft", {0, kScanLeft}},
      {"ArrowRight", {0, kScanRight}},
      {"Up", {0, kScanUp}},
      {"Down", {0, kScanDown}},
      {"Left", {0, kScanLeft}},
      {"Right", {0, kScanRight}},
      {"Enter", {13, 0}},
      {"Escape", {27, 0}},
      {"Esc", {27, 0}},
      {"Backspace", {8, 0}},
      {"F1", {0, kScanF1}},
      {"F9", {0, kScanF9}},
  };
  std::string json = "{";
  for (const NamedKey& named : kNamedKeys) {
    if (json.size() > 1) json += ",";
    json += "\"" + std::string(named.name) + "\":[" + std::to_string(named.key.ch) + "," +
            std::to_string(named.key.scan) + "]";
  }
  return json + "}";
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

// The video card's picture, which the page's canvas shows, for the page to draw from at a wait.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* zimrona_picture() {
  return PageConsole().Pixels();
}

}  // extern "C"
