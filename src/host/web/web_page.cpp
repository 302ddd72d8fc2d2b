#include "host/web/private/web_page.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/web/private/web_files.h"
#include "platform/colours.h"
#include "platform/video_card.h"

namespace {

// The page's side of these calls is in page.js. clang-format would space JavaScript's operators
// apart, so it leaves these bodies alone.
// clang-format off

// The wait goes back to the browser and comes back when the page resolves it.
EM_ASYNC_JS(void, page_wait, (int ms, int wake_on_key, int tick_ms), {
  await new Promise((resolve) => Module.page.sleep(ms, wake_on_key !== 0, tick_ms, resolve));
});

EM_JS(void, page_show_picture, (const void* pixels, int left, int right, int top, int bottom), {
  Module.page.present(pixels, left, right, top, bottom);
});

EM_JS(void, page_show_cells,
      (const void* cells, int columns, int cursor_column, int cursor_row, int cursor_visible), {
  Module.page.showCells(cells, columns, cursor_column, cursor_row, cursor_visible !== 0);
});

EM_JS(void, page_set_named_keys, (const char* keys), {
  Module.page.setNamedKeys(JSON.parse(UTF8ToString(keys)));
});
EM_JS(void, page_prepare_files, (), { Module.page.prepareFiles(); });
EM_JS(void, page_game_started, (), { Module.page.gameStarted(); });
EM_JS(void, page_game_ended, (const char* message), {
  Module.page.gameEnded(UTF8ToString(message));
});

// clang-format on

int page_calls = 0;  // calls of the page's that run now

}  // namespace

extern const unsigned char kBundledStories[];
extern const std::size_t kBundledStoriesSize;

PageCall::PageCall() {
  ++page_calls;
}
PageCall::~PageCall() {
  --page_calls;
}

namespace {

int (*timer_period_ms)() = nullptr;
constexpr int kNoClockPeriodMs = 1000;

// The picture as the page last showed it. The canvas starts black, as the video card's blank
// picture, which is never drawn. Made as the page prepares its drawing, in a pause before the first
// screen (zimrona_prepare_shown), so that a megabyte of fresh memory is not filled as that screen
// is drawn.
std::vector<std::uint32_t>& ShownPicture() {
  static std::vector<std::uint32_t> shown(static_cast<std::size_t>(kVideoWidth) * kVideoHeight,
                                          RgbaPixel(kTextPalette[kBlack]));
  return shown;
}

}  // namespace

void PageSetTimerPeriod(int (*period_ms)()) {
  timer_period_ms = period_ms;
}

void PageWait(int ms, bool wake_on_key) {
  if (page_calls > 0) {
    emscripten_log(EM_LOG_ERROR, "zimrona: a wait inside a call of the page's");
    std::abort();
  }
  const int tick_ms = timer_period_ms != nullptr ? timer_period_ms() : kNoClockPeriodMs;
  page_wait(ms < 0 ? 0 : ms, wake_on_key ? 1 : 0, tick_ms);
}

void PageShowPicture(const std::uint32_t* pixels, int first, int end) {
  // The page draws only the pixels that differ from the picture it last showed (the cursor's
  // blinking changes a cell in a band of sixteen pixel lines). Found here, in the program's own
  // code, rather than by the page's script, which runs slowly the first times.
  std::vector<std::uint32_t>& shown = ShownPicture();
  first = std::max(first, 0);
  end = std::min(end, kVideoHeight);
  int left = kVideoWidth, right = 0, top = end, bottom = first;
  for (int y = first; y < end; ++y) {
    const std::uint32_t* now = pixels + static_cast<std::ptrdiff_t>(y) * kVideoWidth;
    const std::uint32_t* was = shown.data() + static_cast<std::ptrdiff_t>(y) * kVideoWidth;
    int x = 0;
    while (x < kVideoWidth && now[x] == was[x]) ++x;
    if (x == kVideoWidth) continue;
    int last = kVideoWidth - 1;
    while (now[last] == was[last]) --last;
    left = std::min(left, x);
    right = std::max(right, last + 1);
    top = std::min(top, y);
    bottom = y + 1;
  }
  if (right <= left) return;
  std::copy(pixels + static_cast<std::ptrdiff_t>(top) * kVideoWidth,
            pixels + static_cast<std::ptrdiff_t>(bottom) * kVideoWidth,
            shown.begin() + static_cast<std::ptrdiff_t>(top) * kVideoWidth);
  page_show_picture(pixels, left, right, top, bottom);
}

void PageShowCells(const std::uint8_t* cells, int columns, int cursor_column, int cursor_row,
                   bool cursor_visible) {
  page_show_cells(cells, columns, cursor_column, cursor_row, cursor_visible ? 1 : 0);
}

void PageSetNamedKeys(const std::string& keys) {
  page_set_named_keys(keys.c_str());
}

void PagePrepareFiles() {
  page_prepare_files();
}

void PageGameStarted() {
  page_game_started();
}

void PageGameEnded(const std::string& message) {
  page_game_ended(message.c_str());
}

double PageNowMs() {
  return emscripten_get_now();
}

extern "C" {

// The page's side of the game's folder (page.js, prepareFiles).
EMSCRIPTEN_KEEPALIVE void zimrona_put_file(const char* path, const char* bytes, std::size_t size) {
  const PageCall call;
  WebPutFile(path, std::string(bytes, size));
}

EMSCRIPTEN_KEEPALIVE void zimrona_remove_file(const char* path) {
  const PageCall call;
  WebRemoveFile(path);
}

EMSCRIPTEN_KEEPALIVE void zimrona_change_folder(const char* path) {
  const PageCall call;
  WebChangeFolder(path);
}

EMSCRIPTEN_KEEPALIVE void zimrona_prepare_shown() {
  ShownPicture();
}

// The bundled stories (bundled_stories.cpp, made by the build).
EMSCRIPTEN_KEEPALIVE const unsigned char* zimrona_bundled_stories() {
  return kBundledStories;
}

EMSCRIPTEN_KEEPALIVE std::size_t zimrona_bundled_stories_size() {
  return kBundledStoriesSize;
}

}  // extern "C"
