// The window's pixels: the palette mapped to the surface's format, the picture placed in the
// window (the largest 16:10 fit, or whole factors only) and drawn at that size, and only the
// window's rows that changed sent to the display.
#include <algorithm>
#include <cstring>

#include "host/window/private/window_backend.h"

namespace {

bool EightBitChannel(std::uint32_t mask, std::uint8_t shift) {
  return mask == (0xFFU << shift);
}

}  // namespace

bool WindowConsole::Layout() {
  surface_ = sdl_->SDL_GetWindowSurface(window_);
  if (surface_ == nullptr || surface_->w <= 0 || surface_->h <= 0) return false;
  place_ = PlacePicture(surface_->w, surface_->h, scale_mode_);
  // Whole factors never cut the picture: a window too small for the first shows it shrunk.
  if (place_.left < 0 || place_.top < 0)
    place_ = PlacePicture(surface_->w, surface_->h, ScaleMode::kSharp);
  if (scaler_.Width() != place_.width || scaler_.Height() != place_.height)
    scaler_.Resize(place_.width, place_.height);
  // SDL_MapRGB is not among the calls we load; the masks of the surface say the same, for
  // channels of any width.
  const SDL_PixelFormat& format = *surface_->format;
  const auto channel = [](std::uint32_t level, std::uint32_t mask, std::uint8_t shift) {
    const std::uint32_t most = mask >> shift;
    return ((level * most + 127) / 255) << shift;
  };
  for (std::uint32_t key = 0; key < mapped_.size(); ++key) {
    const std::uint32_t r = (key >> 4) * 0x55, g = ((key >> 2) & 3) * 0x55, b = (key & 3) * 0x55;
    mapped_[key] = channel(r, format.Rmask, format.Rshift) |
                   channel(g, format.Gmask, format.Gshift) |
                   channel(b, format.Bmask, format.Bshift) | format.Amask;
  }
  blends_in_place_ = format.BytesPerPixel == 4 && surface_->pitch % 4 == 0 &&
                     EightBitChannel(format.Rmask, format.Rshift) &&
                     EightBitChannel(format.Gmask, format.Gshift) &&
                     EightBitChannel(format.Bmask, format.Bshift) &&
                     (format.Amask == 0 || EightBitChannel(format.Amask, format.Ashift));
  mapped_picture_.assign(blends_in_place_ ? kVideoWidth * kVideoHeight : 0, 0);
  converted_.assign(blends_in_place_ ? 0 : static_cast<std::size_t>(place_.width) * place_.height,
                    0);
  sdl_->SDL_FillRect(surface_, nullptr, mapped_[0]);  // the letterbox's black
  card_.Invalidate();
  layout_stale_ = false;
  update_all_ = true;
  return true;
}

void WindowConsole::Blit(std::uint32_t rows) {
  changed_count_ = 0;
  if (rows == 0) return;
  // For each text row, the columns of the picture whose pixels changed (none: end <= first).
  std::array<int, kVideoRows> first_x{}, end_x{};
  for (int row = 0; row < kVideoRows; ++row) {
    if ((rows & (1U << row)) == 0) continue;
    if (!blends_in_place_) {
      first_x[static_cast<std::size_t>(row)] = 0;
      end_x[static_cast<std::size_t>(row)] = kVideoWidth;
      continue;
    }
    // The changed lines in the surface's colours first (the rows drawn at an edge between two
    // text rows blend lines of both), and where they changed: a blinking cursor redraws its cell,
    // not the width of the window.
    int first = kVideoWidth, end = 0;
    for (int line = row * kGlyphHeight; line < (row + 1) * kGlyphHeight; ++line) {
      const auto* source =
          reinterpret_cast<const std::uint8_t*>(card_.Pixels() + line * kVideoWidth);
      std::uint32_t* mapped = mapped_picture_.data() + line * kVideoWidth;
      for (int x = 0; x < kVideoWidth; ++x, source += 4) {
        const std::uint32_t pixel =
            mapped_[((source[0] >> 6) << 4) | ((source[1] >> 6) << 2) | (source[2] >> 6)];
        if (mapped[x] == pixel && !update_all_) continue;
        mapped[x] = pixel;
        first = std::min(first, x);
        end = std::max(end, x + 1);
      }
    }
    first_x[static_cast<std::size_t>(row)] = first;
    end_x[static_cast<std::size_t>(row)] = end;
  }
  const bool lock = SDL_MUSTLOCK(surface_);
  if (blends_in_place_ && lock && sdl_->SDL_LockSurface(surface_) != 0) return;
  const std::ptrdiff_t pitch = surface_->pitch / 4;
  auto* base = static_cast<std::uint32_t*>(surface_->pixels);
  for (int row = 0; row < kVideoRows;) {
    const auto at = static_cast<std::size_t>(row);
    if (end_x[at] <= first_x[at]) {
      ++row;
      continue;
    }
    // A band of text rows with changes, and the columns that changed in any of them.
    int end = row, from_x = kVideoWidth, to_x = 0;
    while (end < kVideoRows &&
           end_x[static_cast<std::size_t>(end)] > first_x[static_cast<std::size_t>(end)]) {
      from_x = std::min(from_x, first_x[static_cast<std::size_t>(end)]);
      to_x = std::max(to_x, end_x[static_cast<std::size_t>(end)]);
      ++end;
    }
    int first = 0, last = 0, first_column = 0, end_column = 0;
    scaler_.RowsOfLines(row * kGlyphHeight, end * kGlyphHeight, first, last);
    scaler_.ColumnsOfPixels(from_x, to_x, first_column, end_column);
    row = end;
    if (last <= first || end_column <= first_column) continue;
    if (blends_in_place_) {
      scaler_.Draw(mapped_picture_.data(), first, last,
                   base + (place_.top + first) * pitch + place_.left, pitch, first_column,
                   end_column);
    } else {
      scaler_.Draw(card_.Pixels(), first, last,
                   converted_.data() + static_cast<std::ptrdiff_t>(first) * place_.width,
                   place_.width);
    }
    changed_[static_cast<std::size_t>(changed_count_++)] = SDL_Rect{
        place_.left + first_column, place_.top + first, end_column - first_column, last - first};
  }
  if (blends_in_place_ && lock) sdl_->SDL_UnlockSurface(surface_);
  if (!blends_in_place_) BlitConverted();
}

void WindowConsole::BlitConverted() {
  SDL_Surface* picture = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(
      converted_.data(), place_.width, place_.height, 32, place_.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (picture == nullptr) return;
  for (int i = 0; i < changed_count_; ++i) {
    SDL_Rect to = changed_[static_cast<std::size_t>(i)];
    SDL_Rect from{to.x - place_.left, to.y - place_.top, to.w, to.h};
    sdl_->SDL_UpperBlit(picture, &from, surface_, &to);
  }
  sdl_->SDL_FreeSurface(picture);
}

void WindowConsole::UpdateRows() {
  if (changed_count_ > 0)
    sdl_->SDL_UpdateWindowSurfaceRects(window_, changed_.data(), changed_count_);
}
