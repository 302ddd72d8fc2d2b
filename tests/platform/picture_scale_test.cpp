// The picture at any size: its place in an area (the 16:10 fit, whole factors only), and the
// sharp scaling held against ImageMagick's and against what sharp means (no column or row of
// pixels lost or doubled unevenly, each edge blurred into at most one pixel on either side).
#include "platform/picture_scale.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/video_card.h"
#include "support/reference_scale.h"

namespace {

// A screen of every glyph in every colour pair, in 80 or 40 columns (glyphs doubled in width):
// edges of every kind the game draws.
RgbPicture BusyPicture(int columns) {
  std::array<std::uint8_t, 4000> cells{};
  for (int i = 0; i < columns * 25; ++i) {
    cells[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(i * 7);
    cells[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>((i * 13) & 0x7F);
  }
  VideoCard card;
  card.Render(ScreenView{cells.data(), columns, 25, 1, 1, false}, BlinkPhase{});
  return FromCardPixels(card.Pixels(), kVideoWidth, kVideoHeight);
}

RgbPicture Scaled(const RgbPicture& picture, int width, int height) {
  PictureScaler scaler;
  scaler.Resize(width, height);
  RgbPicture out{width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  scaler.Draw(picture.pixels.data(), 0, height, out.pixels.data(), width);
  return out;
}

struct Size {
  int width, height;
};
// x1, whole factors, and the fits of a 1366x768 and a 1920x1080 screen, of windows between.
constexpr Size kSizes[] = {{640, 400},  {1280, 800}, {1228, 768}, {1728, 1080},
                           {1000, 625}, {700, 437},  {1920, 1200}};

TEST(PictureScale, AgreesWithImageMagick) {
  for (const int columns : {80, 40}) {
    const RgbPicture picture = BusyPicture(columns);
    for (const Size size : kSizes) {
      const std::string name = std::to_string(columns) + "-columns-" + std::to_string(size.width) +
                               "x" + std::to_string(size.height);
      SCOPED_TRACE(name);
      PictureScaler scaler;
      scaler.Resize(size.width, size.height);
      std::string error;
      const auto reference =
          ReferenceScale(picture, scaler.Factor(), size.width, size.height, error);
      ASSERT_TRUE(reference) << error;
      const RgbPicture ours = Scaled(picture, size.width, size.height);
      // Rounding apart (ours in 1/256 steps, twice), the same picture.
      const PictureDifference d = Compare(ours, *reference, 3);
      if (d.pixels_over != 0) {
        const auto base = std::filesystem::temp_directory_path() / ("zimrona-scale-" + name);
        SavePpm(ours, base.string() + "-ours.ppm");
        SavePpm(*reference, base.string() + "-imagemagick.ppm");
      }
      EXPECT_EQ(d.pixels_over, 0) << "largest difference " << d.largest << ", first at "
                                  << d.first_x << "," << d.first_y;
    }
  }
}

// Every fourth line of the picture white on black, beginning at `phase`, across (columns) or down
// (rows): what each pixel drawn takes of white, 0 to 255, along the direction. The lines lie far
// enough apart for each pixel drawn to take of one of them at most.
std::vector<int> Profile(int phase, bool column, int width, int height) {
  RgbPicture picture{kVideoWidth, kVideoHeight,
                     std::vector<std::uint32_t>(kVideoWidth * kVideoHeight, 0)};
  for (int y = 0; y < kVideoHeight; ++y) {
    for (int x = 0; x < kVideoWidth; ++x) {
      if ((column ? x : y) % 4 == phase)
        picture.pixels[static_cast<std::size_t>(y * kVideoWidth + x)] = 0xFFFFFF;
    }
  }
  const RgbPicture out = Scaled(picture, width, height);
  std::vector<int> profile;
  const int along = column ? width : height;
  for (int i = 0; i < along; ++i) {
    const std::uint32_t p = column ? out.At(i, height / 2) : out.At(width / 2, i);
    profile.push_back(static_cast<int>(p & 0xFF));
  }
  return profile;
}

TEST(PictureScale, EveryColumnAndRowShowsItsShareAndBlursAtMostOnePixelOut) {
  for (const Size size : kSizes) {
    for (const bool column : {true, false}) {
      const int picture_size = column ? kVideoWidth : kVideoHeight;
      const int drawn = column ? size.width : size.height;
      const double share = static_cast<double>(drawn) / picture_size;
      for (int phase = 0; phase < 4; ++phase) {
        const std::vector<int> profile = Profile(phase, column, size.width, size.height);
        for (int line = phase; line < picture_size; line += 4) {
          SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) +
                       (column ? " column " : " row ") + std::to_string(line));
          // Where the line lies, in pixels drawn; what lies within a pixel of it is its own.
          const double from = line * share, to = (line + 1) * share;
          double sum = 0;
          int most = 0;
          for (int i = std::max(0, static_cast<int>(from) - 2);
               i < std::min(drawn, static_cast<int>(to) + 3); ++i) {
            const int v = profile[static_cast<std::size_t>(i)];
            const double centre = i + 0.5;
            if (centre <= from - 1 || centre >= to + 1) {
              EXPECT_EQ(v, 0) << "blurred beyond one pixel, at " << i;
              continue;
            }
            sum += v / 255.0;
            most = std::max(most, v);
            // Whole inside, a pixel's width from either edge.
            if (centre >= from + 1 && centre <= to - 1) {
              EXPECT_EQ(v, 255) << "at " << i;
            }
          }
          // Never lost: at least half of some pixel; never doubled: its share, as every other
          // line, within a tenth of a pixel.
          EXPECT_GE(most, 128);
          if (line > 0 && line < picture_size - 1) {
            EXPECT_NEAR(sum, share, 0.1);
          }
        }
      }
    }
  }
}

TEST(PictureScale, TheRowsOfChangedLinesAreAllThatChange) {
  PictureScaler scaler;
  const RgbPicture before = BusyPicture(80);
  for (const Size size : kSizes) {
    scaler.Resize(size.width, size.height);
    for (const int text_row : {0, 1, 12, 24}) {
      SCOPED_TRACE(std::to_string(size.width) + " text row " + std::to_string(text_row));
      RgbPicture after = before;
      for (int y = text_row * 16; y < text_row * 16 + 16; ++y) {
        for (int x = 0; x < kVideoWidth; ++x)
          after.pixels[static_cast<std::size_t>(y * kVideoWidth + x)] ^= 0xFFFFFF;
      }
      const RgbPicture a = Scaled(before, size.width, size.height);
      const RgbPicture b = Scaled(after, size.width, size.height);
      int first = 0, end = 0;
      scaler.RowsOfLines(text_row * 16, text_row * 16 + 16, first, end);
      ASSERT_LT(first, end);
      for (int y = 0; y < size.height; ++y) {
        bool same = true;
        for (int x = 0; x < size.width; ++x) same = same && a.At(x, y) == b.At(x, y);
        EXPECT_EQ(same, y < first || y >= end) << "row " << y;
      }
      // Drawing only those rows gives them as the whole picture drawn has them.
      std::vector<std::uint32_t> part(static_cast<std::size_t>((end - first) * size.width));
      scaler.Draw(after.pixels.data(), first, end, part.data(), size.width);
      EXPECT_TRUE(std::equal(part.begin(), part.end(),
                             b.pixels.begin() + static_cast<std::ptrdiff_t>(first * size.width)));
    }
  }
}

// One cell changed (the cursor's block): the rows and columns it reaches hold every pixel drawn
// that changed, and drawing only those gives them as the whole picture drawn has them.
TEST(PictureScale, TheColumnsOfAChangedCellAreAllThatChange) {
  PictureScaler scaler;
  const RgbPicture before = BusyPicture(80);
  for (const Size size : kSizes) {
    scaler.Resize(size.width, size.height);
    for (const int cell : {0, 37, 79}) {
      SCOPED_TRACE(std::to_string(size.width) + " cell " + std::to_string(cell));
      RgbPicture after = before;
      for (int y = 12 * 16; y < 13 * 16; ++y) {
        for (int x = cell * 8; x < cell * 8 + 8; ++x)
          after.pixels[static_cast<std::size_t>(y * kVideoWidth + x)] ^= 0xFFFFFF;
      }
      const RgbPicture a = Scaled(before, size.width, size.height);
      const RgbPicture b = Scaled(after, size.width, size.height);
      int first_row = 0, end_row = 0, first_column = 0, end_column = 0;
      scaler.RowsOfLines(12 * 16, 13 * 16, first_row, end_row);
      scaler.ColumnsOfPixels(cell * 8, cell * 8 + 8, first_column, end_column);
      ASSERT_LT(first_column, end_column);
      int outside = 0;
      bool edges_change[2] = {false, false};
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          if (a.At(x, y) == b.At(x, y)) continue;
          const bool inside = y >= first_row && y < end_row && x >= first_column && x < end_column;
          outside += inside ? 0 : 1;
          edges_change[0] = edges_change[0] || x == first_column;
          edges_change[1] = edges_change[1] || x == end_column - 1;
        }
      }
      EXPECT_EQ(outside, 0);
      // Not wider than it must be: its first and last columns do change.
      EXPECT_TRUE(edges_change[0] && edges_change[1]);
      RgbPicture part = a;
      scaler.Draw(after.pixels.data(), first_row, end_row,
                  part.pixels.data() + static_cast<std::ptrdiff_t>(first_row * size.width),
                  size.width, first_column, end_column);
      EXPECT_TRUE(part.pixels == b.pixels);
    }
  }
}

TEST(PictureScale, ThePlaceIsTheLargestFitOrWholeFactor) {
  struct Case {
    int width, height;
    ScaleMode mode;
    PicturePlace place;
  };
  const Case cases[] = {
      // A laptop's and a desktop's screen in full: the width across the height.
      {1366, 768, ScaleMode::kSharp, {69, 0, 1228, 768}},
      {1920, 1080, ScaleMode::kSharp, {96, 0, 1728, 1080}},
      {1920, 1080, ScaleMode::kWhole, {320, 140, 1280, 800}},
      {1366, 768, ScaleMode::kWhole, {363, 184, 640, 400}},
      // The window's shapes: exactly 16:10, wider, taller.
      {640, 400, ScaleMode::kSharp, {0, 0, 640, 400}},
      {1000, 900, ScaleMode::kSharp, {0, 137, 1000, 625}},
      {1300, 700, ScaleMode::kSharp, {90, 0, 1120, 700}},
      // A whole factor within 2% of the fit is taken for it.
      {1290, 806, ScaleMode::kSharp, {5, 3, 1280, 800}},
      {1310, 819, ScaleMode::kSharp, {0, 0, 1310, 818}},
      // Smaller than the picture: the fit shrinks it, whole factors do not.
      {320, 200, ScaleMode::kSharp, {0, 0, 320, 200}},
      {320, 200, ScaleMode::kWhole, {-160, -100, 640, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const PicturePlace place = PlacePicture(c.width, c.height, c.mode);
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.width, c.place.width);
    EXPECT_EQ(place.height, c.place.height);
  }
  EXPECT_GE(PlacePicture(1366, 768, ScaleMode::kSharp).width, 1200);
  EXPECT_GE(PlacePicture(1920, 1080, ScaleMode::kSharp).width, 1700);
}

}  // namespace
