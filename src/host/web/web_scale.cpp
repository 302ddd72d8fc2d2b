// The page's picture at the size it is shown, drawn "sharp" by the same scaler as the window's:
// the page hands the rectangle of the video card's picture that changed, and puts on its canvas
// the rectangle of the drawing that it reached. Called by the page only; never waits.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/web/private/web_page.h"
#include "platform/picture_scale.h"

namespace {

// Made at the page's first sizing, in the settings screen's pause, not among the program's
// starting steps before the first screen.
PictureScaler& Scaler() {
  static PictureScaler scaler;
  return scaler;
}
// The canvas's pixels, a row width pixels after the one above. Left unfilled: the page puts on the
// canvas only what the scaler has just drawn, and the canvas starts black.
std::unique_ptr<std::uint32_t[]> drawing;
int reached[4] = {0, 0, 0, 0};  // first column, end column, first row, end row

}  // namespace

extern "C" {

// A new size for the canvas; its pixels, in the page's memory.
EMSCRIPTEN_KEEPALIVE std::uint32_t* zimrona_scale_resize(int width, int height) {
  const PageCall call;
  PictureScaler& scaler = Scaler();
  scaler.Resize(width, height);
  drawing.reset();  // the old one's memory first, for the new
  drawing.reset(new std::uint32_t[static_cast<std::size_t>(scaler.Width()) * scaler.Height()]);
  return drawing.get();
}

// Draws what pixels [left, right) of lines [top, bottom) of the picture reach; the rectangle
// drawn, as reached[] tells it (empty when they reach nothing).
EMSCRIPTEN_KEEPALIVE const int* zimrona_scale_draw(const std::uint32_t* pixels, int left, int right,
                                                   int top, int bottom) {
  const PageCall call;
  PictureScaler& scaler = Scaler();
  scaler.ColumnsOfPixels(left, right, reached[0], reached[1]);
  scaler.RowsOfLines(top, bottom, reached[2], reached[3]);
  if (reached[1] > reached[0] && reached[3] > reached[2]) {
    const int width = scaler.Width();
    scaler.Draw(pixels, reached[2], reached[3],
                drawing.get() + static_cast<std::ptrdiff_t>(reached[2]) * width, width, reached[0],
                reached[1]);
  }
  return reached;
}

}  // extern "C"
