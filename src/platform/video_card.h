// The colour text modes as pixels, the way the old video card showed them: 25 rows of cells 16
// pixels high, 80 columns of 8 pixels or 40 columns of glyphs doubled in width, both 640x400. The
// glyphs come from the character generator (code page 862), the colours from the 16-colour text
// palette; attribute bit 7 blinks the foreground and the cursor is a blinking full block. Standard
// C++ only: the window and the web page hand the image to whatever shows it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/blink.h"
#include "platform/console_backend.h"
#include "platform/crt.h"

inline constexpr int kVideoWidth = 640;
inline constexpr int kVideoHeight = 400;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kVideoRows = kScreenRows;

// The character generator: row by row from the top, the leftmost pixel in bit 7. Generated at build
// time from GNU Unifont's 8x16 glyphs through the code page's own table (Cp862Glyph).
extern const std::uint8_t kCharacterGenerator[256][kGlyphHeight];

// A pixel as it lies in memory: red, green, blue and alpha bytes in that order, whatever the
// machine's byte order (SDL's RGBA32, a canvas's ImageData).
constexpr std::uint32_t RgbaPixel(std::uint32_t rgb) {
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if constexpr (std::endian::native == std::endian::little) {
    return r | (g << 8) | (b << 16) | 0xFF000000U;
  } else {
    return (r << 24) | (g << 16) | (b << 8) | 0xFFU;
  }
}

// The 16 colours of the text modes, as 0xRRGGBB; an attribute's low nibble picks the foreground,
// bits 4-6 the background.
inline constexpr std::array<std::uint32_t, 16> kTextPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

class VideoCard {
 public:
  // What the picture is taken to show at first. kNothingShown: the first Render draws everything.
  // kBlankShown: a blank 80-column screen (spaces, light grey on black, as a text mode's set leaves
  // it) is on the screen already, for a host whose picture starts black, so that the first Render
  // draws only what differs from it. Either way the pixels start black.
  enum class Start { kNothingShown, kBlankShown };
  explicit VideoCard(Start start = Start::kNothingShown);
  // Called by a host whenever it may have to show something: draws the view at the blink phase
  // into the picture and returns the text rows (bit r for row r + 1) whose pixels may differ from
  // the picture before; 0 when nothing changed. The first call, and the first after a mode change
  // or Invalidate, returns all rows. The view may be ShownView().
  std::uint32_t Render(const ScreenView& view, BlinkPhase phase);
  // The view as the picture shows it now, on the card's own copy of the cells from the last Render:
  // the one copy of the screen a host keeps, to draw the blink's turns and to draw again.
  ScreenView ShownView() const {
    return ScreenView{cells_.data(),  columns_,    kVideoRows,
                      cursor_column_, cursor_row_, cursor_visible_};
  }
  // The next Render draws everything afresh.
  void Invalidate() { valid_ = false; }
  // kVideoWidth x kVideoHeight pixels, row by row.
  const std::uint32_t* Pixels() const { return pixels_.data(); }

 private:
  void DrawRow(int row, BlinkPhase phase, bool cursor_drawn);

  std::vector<std::uint32_t> pixels_;
  // What the picture shows now.
  std::array<std::uint8_t, kScreenMemoryBytes> cells_{};
  int columns_ = 80;
  int cursor_column_ = 1, cursor_row_ = 1;
  bool cursor_visible_ = false;
  bool cursor_drawn_ = false;
  BlinkPhase phase_;
  bool valid_ = false;
};

inline constexpr std::uint32_t kAllVideoRows = (1U << kVideoRows) - 1;
