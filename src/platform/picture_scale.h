// The video card's picture at any size: where it lies in an area of the screen (the largest
// 16:10 size that fits, centred; or the largest whole factor only), and the picture drawn at that
// size "sharp": each pixel repeated to the next whole factor up, then smoothly down to the size, so
// that no row or column of pixels is dropped or doubled unevenly and each edge between two pixels
// blurs into at most one pixel of the screen on either side. Standard C++ only: the window (and any
// host) hands the rows to whatever shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class ScaleMode {
  kSharp,  // the largest 16:10 fit, drawn sharp where no whole factor fits it
  kWhole,  // whole factors only (each pixel a square of n x n), black around
};

// Where the picture lies in an area of width x height: its top left corner and its size.
struct PicturePlace {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const PicturePlace&) const = default;
};

// The picture's place in the area. A whole factor is never below 1, so an area smaller than the
// picture shows it cut (the window is never that small); the sharp fit shrinks it instead.
PicturePlace PlacePicture(int area_width, int area_height, ScaleMode mode);

// Draws the picture's pixels (kVideoWidth x kVideoHeight, 32 bits each, four 8-bit channels in any
// order: the blend is the same for each) at a size set once, row by row. Each pixel drawn is the
// picture repeated Factor() times, weighed by a triangle one pixel drawn wide on either side of the
// pixel's centre: an edge between two of the picture's pixels blurs into at most one pixel drawn
// on either side, and a whole factor draws each pixel as a plain square.
class PictureScaler {
 public:
  PictureScaler() { Resize(1, 1); }
  // The size drawn; at least 1 x 1.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The whole factor the pixels are repeated by before the smooth step down.
  int Factor() const { return factor_; }
  // The first and one past the last row drawn that lines [first_line, last_line) of the picture
  // reach; both 0 when they reach none.
  void RowsOfLines(int first_line, int last_line, int& first_row, int& end_row) const;
  // The same for columns [first_x, end_x) of the picture.
  void ColumnsOfPixels(int first_x, int end_x, int& first_column, int& end_column) const;
  // Draws rows [first_row, end_row) into out, where each row begins pitch pixels after the one
  // above (row first_row at out), of each row only the columns [first_column, end_column) (all of
  // them when end_column is -1); out points at column 0 all the same.
  void Draw(const std::uint32_t* pixels, int first_row, int end_row, std::uint32_t* out,
            std::ptrdiff_t pitch, int first_column = 0, int end_column = -1);

 private:
  // For each pixel drawn along one direction: the first of the picture's pixels it takes, and
  // the weight of it and of each one after it (parts of 256, together 256).
  struct Taps {
    std::vector<std::uint16_t> first;
    std::vector<std::uint8_t> count;
    std::vector<std::uint32_t> at;  // where its weights begin in weights
    std::vector<std::uint16_t> weights;
  };
  static Taps MakeTaps(int size, int picture_size, int factor);
  static void Reach(const Taps& taps, int size, int first, int end, int& first_out, int& end_out);
  // One line of the picture scaled across; the last two are kept for the rows that follow, and
  // the line keep is never the one put out.
  const std::uint32_t* Line(const std::uint32_t* pixels, int line, int keep);

  int width_ = 1, height_ = 1, factor_ = 1;
  Taps columns_, rows_;
  std::vector<std::uint32_t> lines_[2];
  int line_of_[2] = {-1, -1};
  int first_column_ = 0, end_column_ = 1;  // the columns the lines kept were drawn for
  std::vector<std::uint32_t> sum_;
};
