/*
 * Turns a text screen into pixels, repainting only the rows that may look different. Render
 * compares the incoming view with the card's own copy of the last one, collects a bit for each
 * differing row, takes over the new state and then has DrawRow paint the marked rows from that
 * copy. Blink and cursor changes mark rows too, even where the cells are the same.
 */
#include "platform/video_card.h"

#include <algorithm>
#include <cstring>

#include "platform/colours.h"

namespace {

constexpr std::array<std::uint32_t, 16> kPalettePixels = [] {
  std::array<std::uint32_t, 16> pixels{};
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = RgbaPixel(kTextPalette[i]);
  return pixels;
}();

bool RowHasBlink(const std::uint8_t* row_cells, int columns) {
  for (int column = 0; column < columns; ++column) {
    if ((row_cells[2 * column + 1] & kBlinkAttribute) != 0) return true;
  }
  return false;
}

}  // namespace

VideoCard::VideoCard(Start start)
    : pixels_(static_cast<std::size_t>(kVideoWidth * kVideoHeight), kPalettePixels[kBlack]) {
  // Otherwise valid_ stays false and the first Render marks every row. Even with a blank taken as
  // shown, a first view of 40 columns redraws everything, because columns_ is 80.
  if (start != Start::kBlankShown) return;
  FillPlainBlank(cells_.data(), cells_.size());
  columns_ = 80;
  valid_ = true;
}

std::uint32_t VideoCard::Render(const ScreenView& view, BlinkPhase phase) {
  const int columns = ViewColumns(view);
  // Cursor positions count from 1. Rejecting those off the screen also keeps the row shifts below
  // within bits 0 to 24.
  const bool cursor_on_screen = view.cursor_visible && view.cursor_column >= 1 &&
                                view.cursor_column <= columns && view.cursor_row >= 1 &&
                                view.cursor_row <= kVideoRows;
  const bool cursor_drawn = cursor_on_screen && phase.cursor_shown;
  const auto row_bytes = static_cast<std::size_t>(columns * 2);

  std::uint32_t changed = 0;
  if (!valid_ || columns != columns_) {
    changed = kAllVideoRows;
  } else {
    const bool text_turned = phase.text_shown != phase_.text_shown;
    for (int row = 0; row < kVideoRows; ++row) {
      const std::uint8_t* now = view.cells + static_cast<std::size_t>(row) * row_bytes;
      const std::uint8_t* shown = cells_.data() + static_cast<std::size_t>(row) * row_bytes;
      // A turn of the text blink alters pixels without altering cells, so a row with a blinking
      // cell is marked even when memcmp finds it equal.
      if (std::memcmp(now, shown, row_bytes) != 0 || (text_turned && RowHasBlink(now, columns))) {
        changed |= 1U << row;
      }
    }
    const bool cursor_moved =
        view.cursor_column != cursor_column_ || view.cursor_row != cursor_row_;
    // The row the cursor leaves and the row it enters both need paint: a drawn cursor going from
    // row 3 to row 5 sets bits 2 and 4, which is 0x14.
    if (cursor_drawn != cursor_drawn_ || (cursor_drawn && cursor_moved)) {
      if (cursor_drawn_) changed |= 1U << (cursor_row_ - 1);
      if (cursor_drawn) changed |= 1U << (view.cursor_row - 1);
    }
  }

  // A view from ShownView points at cells_ itself, and memcpy must not be given overlapping
  // ranges. The copy and the fields after it have to be set before DrawRow, which reads them.
  if (view.cells != cells_.data()) std::memcpy(cells_.data(), view.cells, row_bytes * kVideoRows);
  columns_ = columns;
  cursor_column_ = view.cursor_column;
  cursor_row_ = view.cursor_row;
  cursor_visible_ = view.cursor_visible;
  cursor_drawn_ = cursor_drawn;
  phase_ = phase;
  valid_ = true;
  for (int row = 0; row < kVideoRows; ++row) {
    if ((changed & (1U << row)) != 0) DrawRow(row, phase, cursor_drawn && row == cursor_row_ - 1);
  }
  return changed;
}

void VideoCard::DrawRow(int row, BlinkPhase phase, bool cursor_drawn) {
  const bool wide = columns_ == 40;
  const int cell_width = wide ? 16 : 8;
  const std::uint8_t* row_cells = cells_.data() + static_cast<std::size_t>(row * columns_ * 2);
  // Row counts from 0 here, so row 1 begins at pixel 1 * 16 * 640 = 10240.
  std::uint32_t* row_pixels = pixels_.data() + static_cast<std::size_t>(row) * kGlyphHeight *
                                                   static_cast<std::size_t>(kVideoWidth);
  for (int column = 0; column < columns_; ++column) {
    const std::uint8_t attribute = row_cells[2 * column + 1];
    const std::uint8_t* glyph = kCharacterGenerator[row_cells[2 * column]];
    // Only three bits, since bit 7 is the blink flag: 0x9E gives background 1 and ink 14,
    // blinking.
    const std::uint32_t background = kPalettePixels[(attribute >> 4) & 7U];
    const std::uint32_t ink = kPalettePixels[attribute & 15U];
    // A blinking character in its dark half shows only its background; the cursor keeps the ink
    // of the cell's attribute, as the old card drew it.
    const std::uint32_t foreground =
        (attribute & kBlinkAttribute) != 0 && !phase.text_shown ? background : ink;
    const bool block = cursor_drawn && column == cursor_column_ - 1;
    std::uint32_t* out = row_pixels + column * cell_width;
    for (int line = 0; line < kGlyphHeight; ++line, out += kVideoWidth) {
      if (block) {
        std::fill_n(out, cell_width, ink);
        continue;
      }
      const unsigned bits = glyph[line];
      if (wide) {
        for (int x = 0; x < 8; ++x) {
          const std::uint32_t pixel = (bits & (0x80U >> x)) != 0 ? foreground : background;
          out[2 * x] = pixel;
          out[2 * x + 1] = pixel;
        }
      } else {
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80U >> x)) != 0 ? foreground : background;
      }
    }
  }
}
