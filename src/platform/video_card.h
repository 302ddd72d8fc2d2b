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

#include "platform/console_backend.h"

inline constexpr int kVideoWidth = 640;
inline constexpr int kVideoHeight = 400;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kVideoRows = 25;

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

// Blinking characters (attribute bit 7) show their foreground for half of each 2 Hz period; the
// cursor's block shows for half of each 4 Hz period. Both start shown at time 0.
inline constexpr int kTextBlinkHalfMs = 250;
inline constexpr int kCursorBlinkHalfMs = 125;

struct BlinkPhase {
  bool text_shown = true;    // blinking characters show their foreground
  bool cursor_shown = true;  // the cursor's block is drawn (when the cursor is visible)
  bool operator==(const BlinkPhase&) const = default;
};

// Called by a host with its own monotonic clock in milliseconds.
BlinkPhase BlinkPhaseAt(long long now_ms);
// How long from now_ms until either phase turns over (1 to kCursorBlinkHalfMs).
int MsUntilBlinkChange(long long now_ms);
// True when the picture of the view depends on the blink phases: a visible cursor, or a cell with
// attribute bit 7.
bool ViewBlinks(const ScreenView& view);

class VideoCard {
 public:
  VideoCard();
  // Called by a host whenever it may have to show something: draws the view at the blink phase
  // into the picture and returns the text rows (bit r for row r + 1) whose pixels may differ from
  // the picture before; 0 when nothing changed. The first call, and the first after a mode change
  // or Invalidate, returns all rows.
  std::uint32_t Render(const ScreenView& view, BlinkPhase phase);
  // The next Render draws everything afresh.
  void Invalidate() { valid_ = false; }
  // kVideoWidth x kVideoHeight pixels, row by row.
  const std::uint32_t* Pixels() const { return pixels_.data(); }

 private:
  void DrawRow(int row, BlinkPhase phase, bool cursor_drawn);

  std::vector<std::uint32_t> pixels_;
  // What the picture shows now.
  std::array<std::uint8_t, 4000> cells_{};
  int columns_ = 80;
  int cursor_column_ = 1, cursor_row_ = 1;
  bool cursor_drawn_ = false;
  BlinkPhase phase_;
  bool valid_ = false;
};

inline constexpr std::uint32_t kAllVideoRows = (1U << kVideoRows) - 1;
