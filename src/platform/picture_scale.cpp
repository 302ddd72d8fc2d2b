#include "platform/picture_scale.h"

#include <algorithm>
#include <cmath>

#include "platform/video_card.h"

namespace {

// A whole factor this close below the fit (in width) is taken instead: a picture a few pixels
// smaller, every pixel a square.
constexpr int kWholeCloseEnoughPercent = 98;

// Pixels added up by their weights (parts of 256, together 256), each 8-bit channel on its own, in
// two lanes of 16 bits: the bytes at bits 0 and 16, and the other two.
struct Lanes {
  std::uint32_t low = 0, high = 0;
  void Add(std::uint32_t p, std::uint32_t w) {
    low += (p & 0x00FF00FFU) * w;
    high += ((p >> 8) & 0x00FF00FFU) * w;
  }
  std::uint32_t Pixel() const {
    return (((low + 0x00800080U) >> 8) & 0x00FF00FFU) | ((high + 0x00800080U) & 0xFF00FF00U);
  }
};

}  // namespace

PicturePlace PlacePicture(int area_width, int area_height, ScaleMode mode) {
  const int w = std::max(area_width, 1), h = std::max(area_height, 1);
  PicturePlace place;
  const int whole = std::max(1, std::min(w / kVideoWidth, h / kVideoHeight));
  if (mode == ScaleMode::kSharp) {
    // 16:10, across the whole width or the whole height, whichever is shorter.
    if (static_cast<long long>(w) * kVideoHeight <= static_cast<long long>(h) * kVideoWidth) {
      place.width = w;
      place.height = std::max(1, w * kVideoHeight / kVideoWidth);
    } else {
      place.height = h;
      place.width = std::max(1, h * kVideoWidth / kVideoHeight);
    }
    const bool whole_fits = kVideoWidth * whole <= w && kVideoHeight * whole <= h;
    if (whole_fits && kVideoWidth * whole * 100 >= place.width * kWholeCloseEnoughPercent) {
      mode = ScaleMode::kWhole;
    }
  }
  if (mode == ScaleMode::kWhole) {
    place.width = kVideoWidth * whole;
    place.height = kVideoHeight * whole;
  }
  place.left = (w - place.width) / 2;
  place.top = (h - place.height) / 2;
  return place;
}

PictureScaler::Taps PictureScaler::MakeTaps(int size, int picture_size, int factor) {
  // In the picture repeated factor times (big pixels across), the centre of pixel x drawn lies at
  // (x + 1/2) * big / size; the repeated pixels within one pixel drawn of it count, each by a
  // triangle of its distance, and each counts for the picture's pixel it repeats.
  const int big = picture_size * factor;
  const double scale = static_cast<double>(size) / big;  // pixels drawn per repeated pixel
  const double reach = std::max(1.0, 1.0 / scale);       // in repeated pixels
  const double shrink = std::min(1.0, scale);
  // The most of the picture's pixels one pixel drawn can take: every buffer is sized once, here,
  // so the loop below allocates nothing (on the page each allocation in it would cost a call out
  // of the program and back, and the sizes come at start-up).
  const auto most = static_cast<std::size_t>(std::ceil((2 * reach + 2) / factor)) + 2;
  const auto count = static_cast<std::size_t>(size);
  Taps taps;
  taps.first.resize(count);
  taps.count.resize(count);
  taps.at.resize(count);
  taps.weights.resize(count * most);
  std::vector<double> weight(most);
  std::vector<std::uint16_t> parts(most);
  std::size_t used = 0;  // of taps.weights
  for (std::size_t x = 0; x < count; ++x) {
    const double centre = (static_cast<double>(x) + 0.5) / scale;
    const int start = std::max(static_cast<int>(centre - reach + 0.5), 0);
    const int stop = std::min(static_cast<int>(centre + reach + 0.5), big);
    const int first = start / factor;
    const auto span = std::min(
        most, static_cast<std::size_t>((std::max(stop, start + 1) - 1) / factor - first + 1));
    std::fill_n(weight.begin(), span, 0.0);
    double total = 0;
    for (int n = start; n < stop; ++n) {
      const double w = std::max(0.0, 1.0 - std::abs((n - centre + 0.5) * shrink));
      const auto i = static_cast<std::size_t>(n / factor - first);
      if (i < span) weight[i] += w;
      total += w;
    }
    std::size_t spanned = span;
    if (total <= 0) {
      weight[0] = 1.0;
      spanned = 1;
      total = 1;
    }
    // Whole parts of 256 that add up to 256, the largest taking what rounding left over.
    int given = 0;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < spanned; ++i) {
      parts[i] = static_cast<std::uint16_t>(std::lround(weight[i] / total * 256));
      given += parts[i];
      if (weight[i] > weight[largest]) largest = i;
    }
    parts[largest] = static_cast<std::uint16_t>(parts[largest] + 256 - given);
    // No weight of 0 at either end.
    std::size_t from = 0, to = spanned;
    while (to - from > 1 && parts[from] == 0) ++from;
    while (to - from > 1 && parts[to - 1] == 0) --to;
    taps.first[x] = static_cast<std::uint16_t>(first + static_cast<int>(from));
    taps.count[x] = static_cast<std::uint8_t>(to - from);
    taps.at[x] = static_cast<std::uint32_t>(used);
    std::copy(parts.begin() + static_cast<std::ptrdiff_t>(from),
              parts.begin() + static_cast<std::ptrdiff_t>(to),
              taps.weights.begin() + static_cast<std::ptrdiff_t>(used));
    used += to - from;
  }
  taps.weights.resize(used);
  return taps;
}

void PictureScaler::Resize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  factor_ = std::max(
      {1, (width_ + kVideoWidth - 1) / kVideoWidth, (height_ + kVideoHeight - 1) / kVideoHeight});
  columns_ = MakeTaps(width_, kVideoWidth, factor_);
  rows_ = MakeTaps(height_, kVideoHeight, factor_);
  for (auto& line : lines_) line.assign(static_cast<std::size_t>(width_), 0);
  line_of_[0] = line_of_[1] = -1;
}

void PictureScaler::Reach(const Taps& taps, int size, int first, int end, int& first_out,
                          int& end_out) {
  first_out = size;
  end_out = 0;
  for (int i = 0; i < size; ++i) {
    const int from = taps.first[static_cast<std::size_t>(i)];
    const int to = from + taps.count[static_cast<std::size_t>(i)];
    if (to <= first || from >= end) continue;
    first_out = std::min(first_out, i);
    end_out = i + 1;
  }
  if (end_out <= first_out) first_out = end_out = 0;
}

void PictureScaler::RowsOfLines(int first_line, int last_line, int& first_row, int& end_row) const {
  Reach(rows_, height_, first_line, last_line, first_row, end_row);
}

void PictureScaler::ColumnsOfPixels(int first_x, int end_x, int& first_column,
                                    int& end_column) const {
  Reach(columns_, width_, first_x, end_x, first_column, end_column);
}

const std::uint32_t* PictureScaler::Line(const std::uint32_t* pixels, int line, int keep) {
  for (int slot = 0; slot < 2; ++slot) {
    if (line_of_[slot] == line) return lines_[slot].data();
  }
  const int slot = line_of_[0] == keep ? 1 : 0;
  line_of_[slot] = line;
  const std::uint32_t* source = pixels + static_cast<std::ptrdiff_t>(line) * kVideoWidth;
  std::uint32_t* out = lines_[slot].data();
  for (auto x = static_cast<std::size_t>(first_column_); x < static_cast<std::size_t>(end_column_);
       ++x) {
    const std::uint32_t* from = source + columns_.first[x];
    if (columns_.count[x] == 1) {
      out[x] = *from;
      continue;
    }
    const std::uint16_t* w = columns_.weights.data() + columns_.at[x];
    Lanes sum;
    for (int i = 0; i < columns_.count[x]; ++i) sum.Add(from[i], w[i]);
    out[x] = sum.Pixel();
  }
  return lines_[slot].data();
}

void PictureScaler::Draw(const std::uint32_t* pixels, int first_row, int end_row,
                         std::uint32_t* out, std::ptrdiff_t pitch, int first_column,
                         int end_column) {
  // The picture may have changed since the last call: nothing kept from it counts.
  line_of_[0] = line_of_[1] = -1;
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, height_);
  first_column_ = std::clamp(first_column, 0, width_);
  end_column_ = end_column < 0 ? width_ : std::clamp(end_column, first_column_, width_);
  const auto from = static_cast<std::size_t>(first_column_);
  const auto width = static_cast<std::size_t>(end_column_ - first_column_);
  for (int y = first_row; y < end_row; ++y, out += pitch) {
    const auto row = static_cast<std::size_t>(y);
    const int first = rows_.first[row], count = rows_.count[row];
    if (count == 1) {
      std::copy_n(Line(pixels, first, -1) + from, width, out + from);
      continue;
    }
    const std::uint16_t* w = rows_.weights.data() + rows_.at[row];
    if (count == 2) {
      // The common blend: two lines, both kept for the rows around.
      const std::uint32_t* a = Line(pixels, first, -1);
      const std::uint32_t* b = Line(pixels, first + 1, first);
      for (std::size_t x = from; x < from + width; ++x) {
        Lanes sum;
        sum.Add(a[x], w[0]);
        sum.Add(b[x], w[1]);
        out[x] = sum.Pixel();
      }
      continue;
    }
    // More lines (a picture drawn smaller than it is): summed line by line.
    sum_.assign(2 * width, 0);
    for (int i = 0; i < count; ++i) {
      const std::uint32_t* line = Line(pixels, first + i, -1) + from;
      for (std::size_t x = 0; x < width; ++x) {
        sum_[2 * x] += (line[x] & 0x00FF00FFU) * w[i];
        sum_[2 * x + 1] += ((line[x] >> 8) & 0x00FF00FFU) * w[i];
      }
    }
    for (std::size_t x = 0; x < width; ++x) {
      Lanes sum;
      sum.low = sum_[2 * x];
      sum.high = sum_[2 * x + 1];
      out[from + x] = sum.Pixel();
    }
  }
}
