// An independent reference for the picture at any size: ImageMagick, first each pixel repeated to
// a whole factor (-filter point -resize), then smoothly to the size (-filter triangle -resize).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// An RGB picture, 0xRRGGBB a pixel, row by row.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The video card's pixels (its RGBA memory order) as an RGB picture.
RgbPicture FromCardPixels(const std::uint32_t* pixels, int width, int height);

// The picture scaled by ImageMagick (/usr/bin/convert, Debian package imagemagick) to factor times
// its size, then to width x height; nullopt (with the reason in error) when convert failed.
std::optional<RgbPicture> ReferenceScale(const RgbPicture& picture, int factor, int width,
                                         int height, std::string& error);

// How far two pictures of one size are apart: the largest difference of any channel of any
// pixel, and how many pixels differ by more than `over` in some channel.
struct PictureDifference {
  int largest = 0;
  long long pixels_over = 0;
  int first_x = -1, first_y = -1;  // the first pixel over, for a failure's message
};
PictureDifference Compare(const RgbPicture& a, const RgbPicture& b, int over);

// Binary PPM (P6), for convert and for a person looking at a failure.
bool SavePpm(const RgbPicture& picture, const std::string& path);
std::optional<RgbPicture> LoadPpm(const std::string& path);
