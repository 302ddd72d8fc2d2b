// The video card's work for the window and the web page: a whole 640x400 frame drawn from nothing,
// one changed cell, a blink turning over, and a frame with nothing new; and the picture drawn at a
// window's size (whole or sharp), all of it and one text row's worth.
// Links: zimrona_platform
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/picture_scale.h"
#include "platform/video_card.h"

namespace {

// A busy 80-column screen: every cell a letter or a frame piece in a colour of its own.
struct BusyScreen {
  std::array<std::uint8_t, 4000> cells{};
  BusyScreen() {
    for (int i = 0; i < 2000; ++i) {
      cells[static_cast<std::size_t>(2 * i)] = static_cast<std::uint8_t>(0x80 + i % 27);
      cells[static_cast<std::size_t>(2 * i + 1)] = static_cast<std::uint8_t>(1 + i % 0x7F);
    }
  }
  ScreenView View(int columns = 80) const {
    return ScreenView{cells.data(), columns, 25, 40, 12, true};
  }
};

void WholeFrame(benchmark::State& state) {
  const BusyScreen screen;
  const int columns = static_cast<int>(state.range(0));
  VideoCard card;
  for (auto _ : state) {
    card.Invalidate();
    benchmark::DoNotOptimize(card.Render(screen.View(columns), BlinkPhase{}));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(WholeFrame)->Arg(80)->Arg(40)->Unit(benchmark::kMicrosecond);

void OneCellChanged(benchmark::State& state) {
  BusyScreen screen;
  VideoCard card;
  card.Render(screen.View(), BlinkPhase{});
  std::uint8_t letter = 0x80;
  for (auto _ : state) {
    screen.cells[2 * (12 * 80 + 40)] = letter = letter == 0x80 ? 0x81 : 0x80;
    benchmark::DoNotOptimize(card.Render(screen.View(), BlinkPhase{}));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(OneCellChanged)->Unit(benchmark::kMicrosecond);

void CursorBlink(benchmark::State& state) {
  const BusyScreen screen;
  VideoCard card;
  bool shown = true;
  for (auto _ : state) {
    shown = !shown;
    benchmark::DoNotOptimize(card.Render(screen.View(), BlinkPhase{true, shown}));
  }
}
BENCHMARK(CursorBlink)->Unit(benchmark::kMicrosecond);

void NothingNew(benchmark::State& state) {
  const BusyScreen screen;
  VideoCard card;
  card.Render(screen.View(), BlinkPhase{});
  for (auto _ : state) benchmark::DoNotOptimize(card.Render(screen.View(), BlinkPhase{}));
}
BENCHMARK(NothingNew)->Unit(benchmark::kMicrosecond);

// The picture drawn at width x height: the whole of it (a new size, a new screen), or the rows of
// one text row (a key's change).
void ScaledPicture(benchmark::State& state) {
  const BusyScreen screen;
  VideoCard card;
  card.Render(screen.View(), BlinkPhase{});
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  const bool one_row = state.range(2) != 0;
  PictureScaler scaler;
  scaler.Resize(width, height);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width * height));
  int first = 0, end = height;
  if (one_row) scaler.RowsOfLines(12 * kGlyphHeight, 13 * kGlyphHeight, first, end);
  for (auto _ : state) {
    scaler.Draw(card.Pixels(), first, end, out.data() + first * width, width);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScaledPicture)
    ->Args({1280, 800, 0})
    ->Args({1228, 768, 0})
    ->Args({1728, 1080, 0})
    ->Args({1728, 1080, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
