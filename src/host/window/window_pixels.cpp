// The window's pixels: the palette mapped to the surface's format, the picture scaled by whole
// pixels into the middle of the window, and only the changed rows sent to the display.
#include <algorithm>
#include <cstring>

#include "host/window/private/window_backend.h"

bool WindowConsole::Layout() {
  surface_ = sdl_->SDL_GetWindowSurface(window_);
  if (surface_ == nullptr || surface_->w <= 0 || surface_->h <= 0) return false;
  scale_ = std::max(1, std::min(surface_->w / kVideoWidth, surface_->h / kVideoHeight));
  left_ = (surface_->w - kVideoWidth * scale_) / 2;
  top_ = (surface_->h - kVideoHeight * scale_) / 2;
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
  scaled_row_.assign(static_cast<std::size_t>(kVideoWidth * scale_), 0);
  sdl_->SDL_FillRect(surface_, nullptr, mapped_[0]);  // the letterbox's black
  card_.Invalidate();
  layout_stale_ = false;
  update_all_ = true;
  return true;
}

void WindowConsole::Blit(std::uint32_t rows) {
  if (surface_->format->BytesPerPixel != 4) {
    // A surface of another depth (rare): SDL converts and scales each changed row itself; the
    // scale is whole, so its nearest pixel is ours.
    SDL_Surface* picture = sdl_->SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(card_.Pixels()), kVideoWidth, kVideoHeight, 32, kVideoWidth * 4,
        SDL_PIXELFORMAT_RGBA32);
    if (picture == nullptr) return;
    for (int row = 0; row < kVideoRows; ++row) {
      if ((rows & (1U << row)) == 0) continue;
      SDL_Rect from{0, row * kGlyphHeight, kVideoWidth, kGlyphHeight};
      SDL_Rect to{left_, top_ + row * kGlyphHeight * scale_, kVideoWidth * scale_,
                  kGlyphHeight * scale_};
      sdl_->SDL_UpperBlitScaled(picture, &from, surface_, &to);
    }
    sdl_->SDL_FreeSurface(picture);
    return;
  }
  const bool lock = SDL_MUSTLOCK(surface_);
  if (lock && sdl_->SDL_LockSurface(surface_) != 0) return;
  // The part of a scaled row that lies inside the window (all of it unless the window is smaller
  // than the picture).
  const int first_x = std::max(0, left_);
  const int last_x = std::min(surface_->w, left_ + kVideoWidth * scale_);
  auto* base = static_cast<std::uint8_t*>(surface_->pixels);
  for (int row = 0; row < kVideoRows; ++row) {
    if ((rows & (1U << row)) == 0) continue;
    for (int line = row * kGlyphHeight; line < (row + 1) * kGlyphHeight; ++line) {
      const auto* source =
          reinterpret_cast<const std::uint8_t*>(card_.Pixels() + line * kVideoWidth);
      std::uint32_t* out = scaled_row_.data();
      for (int x = 0; x < kVideoWidth; ++x, source += 4) {
        const std::uint32_t pixel =
            mapped_[((source[0] >> 6) << 4) | ((source[1] >> 6) << 2) | (source[2] >> 6)];
        out = std::fill_n(out, scale_, pixel);
      }
      if (last_x <= first_x) continue;
      for (int k = 0; k < scale_; ++k) {
        const int y = top_ + line * scale_ + k;
        if (y < 0 || y >= surface_->h) continue;
        std::memcpy(base + static_cast<std::ptrdiff_t>(y) * surface_->pitch + first_x * 4,
                    scaled_row_.data() + (first_x - left_),
                    static_cast<std::size_t>(last_x - first_x) * 4);
      }
    }
  }
  if (lock) sdl_->SDL_UnlockSurface(surface_);
}

void WindowConsole::UpdateRows(std::uint32_t rows) {
  std::array<SDL_Rect, kVideoRows> rects{};
  int count = 0;
  for (int row = 0; row < kVideoRows;) {
    if ((rows & (1U << row)) == 0) {
      ++row;
      continue;
    }
    int end = row;
    while (end < kVideoRows && (rows & (1U << end)) != 0) ++end;
    SDL_Rect rect{left_, top_ + row * kGlyphHeight * scale_, kVideoWidth * scale_,
                  (end - row) * kGlyphHeight * scale_};
    // Only what lies inside the window.
    const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int x1 = std::min(rect.x + rect.w, surface_->w),
              y1 = std::min(rect.y + rect.h, surface_->h);
    if (x1 > x0 && y1 > y0)
      rects[static_cast<std::size_t>(count++)] = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    row = end;
  }
  if (count > 0) sdl_->SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
}
