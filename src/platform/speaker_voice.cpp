#include "platform/speaker_voice.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kHighestHarmonicHz = 20000.0;
constexpr int kMostHarmonics = 256;         // low tones keep their first 256 odd harmonics
constexpr double kFadeSamples = 96.0;       // 2 ms
constexpr double kVolume = 0.22 * 32767.0;  // the square's plateau; the ripple adds about 18 %
// 1 / (2h + 1) for the odd harmonics, so the inner loop multiplies instead of dividing.
const std::array<double, kMostHarmonics> kOddReciprocals = [] {
  std::array<double, kMostHarmonics> table{};
  for (std::size_t h = 0; h < table.size(); ++h) table[h] = 1.0 / static_cast<double>(2 * h + 1);
  return table;
}();

}  // namespace

void SquareWaveVoice::Render(SpeakerState state, std::span<std::int16_t> out) {
  const double hz =
      static_cast<double>(kTimerClockHz) / (state.divisor == 0 ? 65536 : state.divisor);
  const int odd_harmonics =
      std::min(static_cast<int>((kHighestHarmonicHz / hz + 1.0) / 2.0), kMostHarmonics);
  const bool audible = state.gate && odd_harmonics > 0;
  if (audible) {
    frequency_ = hz;
    harmonics_ = odd_harmonics;
  }
  const double target = audible ? 1.0 : 0.0;
  const double step = 2.0 * std::numbers::pi * frequency_ / kSpeakerSampleRate;
  // The phase turns by the same angle every sample, so its sine and cosine follow by rotation
  // instead of a call each; they are taken afresh from the phase once a buffer, so no error builds.
  const double step_sin = std::sin(step);
  const double step_cos = std::cos(step);
  double phase_sin = std::sin(phase_);
  double phase_cos = std::cos(phase_);
  for (std::int16_t& sample : out) {
    if (gain_ < target) gain_ = std::min(target, gain_ + 1.0 / kFadeSamples);
    if (gain_ > target) gain_ = std::max(target, gain_ - 1.0 / kFadeSamples);
    if (gain_ == 0.0) {
      // A tone that starts again starts at the square's zero crossing.
      phase_ = 0.0;
      phase_sin = 0.0;
      phase_cos = 1.0;
      sample = 0;
      continue;
    }
    // sin(k x) for odd k by the recurrence sin((k+2)x) = 2 cos(2x) sin(kx) - sin((k-2)x), with
    // cos(2x) = 1 - 2 sin(x)^2.
    const double s1 = phase_sin;
    const double twice_cos = 2.0 - 4.0 * s1 * s1;
    double before = -s1;
    double current = s1;
    double sum = 0.0;
    for (int h = 0; h < harmonics_; ++h) {
      sum += current * kOddReciprocals[static_cast<std::size_t>(h)];
      const double next = twice_cos * current - before;
      before = current;
      current = next;
    }
    const double value = 4.0 / std::numbers::pi * sum * gain_ * kVolume;
    sample = static_cast<std::int16_t>(std::lround(std::clamp(value, -32767.0, 32767.0)));
    phase_ += step;
    const double next_sin = phase_sin * step_cos + phase_cos * step_sin;
    phase_cos = phase_cos * step_cos - phase_sin * step_sin;
    phase_sin = next_sin;
    if (phase_ >= 2.0 * std::numbers::pi) phase_ -= 2.0 * std::numbers::pi;
  }
}
