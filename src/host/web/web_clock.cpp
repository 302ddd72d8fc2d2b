// Time on the page, which has no threads: the timer's ticks run between the program's waits, from
// the sound's callback while the sound plays (so notes fall on their samples) and from a
// JavaScript timer otherwise. Both move one tick clock on, so handing over never jumps.
#include "host/web/web_clock.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "platform/pc_speaker.h"
#include "platform/pc_timer.h"
#include "platform/square_wave.h"

namespace {

// While the sound's callbacks came this recently, they run the ticks and the timer stands by.
constexpr double kAudioLeadMs = 200.0;
// After a long stall (a page in the background) the ticks go on from now instead of racing.
constexpr double kLongestStepMs = 250.0;
constexpr int kLongestBlock = 16384;
// Nobody waits on the system clock's own ticks, so they may run in batches: the page wakes less.
constexpr int kSystemClockPeriodMs = 1000;

struct PageClock {
  double ticks_ms = 0.0;      // the tick clock
  double timer_wall_ms = -1;  // page time of the timer's last call
  double audio_wall_ms = -1e9;  // page time of the sound's last callback
  int audio_samples = 0;      // samples rendered since the tick clock's last whole millisecond
  long quiet_samples = 0;     // samples rendered since the speaker last sounded or a tune ran
};
PageClock page_clock;

// After this long without a sound the page lets the sound sleep; a tone wakes it.
constexpr double kQuietSeconds = 2.0;

SquareWaveVoice voice;
std::array<std::int16_t, kLongestBlock> samples;
std::array<float, kLongestBlock> floats;

void MoveTicksTo(double ms) {
  page_clock.ticks_ms = ms;
  AdvanceManualTimerTo(static_cast<long long>(ms));
}

}  // namespace

int PageTimerPeriodMs() {
  if (GetTimerVector() == SystemClockTick) return kSystemClockPeriodMs;
  const std::uint16_t divisor = TimerChannel0Divisor();
  const double period_ms = (divisor == 0 ? 65536.0 : divisor) * 1000.0 / kTimerClockHz;
  return std::clamp(static_cast<int>(std::lround(period_ms)), 1, 55);
}

void ResetPageClock() {
  page_clock = PageClock{};
  voice = SquareWaveVoice{};
  UseManualTimer();
}

extern "C" {

// Called by the page's timer with its clock; returns how long until it should call again.
EMSCRIPTEN_KEEPALIVE int zimrona_timer(double now_ms) {
  const double last = page_clock.timer_wall_ms;
  page_clock.timer_wall_ms = now_ms;
  if (now_ms - page_clock.audio_wall_ms < kAudioLeadMs) return static_cast<int>(kAudioLeadMs / 2);
  if (last >= 0) MoveTicksTo(page_clock.ticks_ms + std::clamp(now_ms - last, 0.0, kLongestStepMs));
  return PageTimerPeriodMs();
}

// Called by the page's sound callback: the next count samples at rate Hz, as floats; the ticks
// that fall among them run between them.
EMSCRIPTEN_KEEPALIVE const float* zimrona_fill_audio(int count, int rate, double now_ms) {
  page_clock.audio_wall_ms = now_ms;
  const std::size_t total = static_cast<std::size_t>(std::clamp(count, 0, kLongestBlock));
  const int per_ms = std::max(rate / 1000, 1);
  std::size_t done = 0;
  while (done < total) {
    const std::size_t chunk =
        std::min(total - done, static_cast<std::size_t>(per_ms - page_clock.audio_samples));
    const SpeakerState speaker = CurrentSpeakerState();
    voice.Render(speaker, std::span(samples.data() + done, chunk));
    if (speaker.gate || GetTimerVector() != SystemClockTick) {
      page_clock.quiet_samples = 0;
    } else {
      page_clock.quiet_samples += static_cast<long>(chunk);
    }
    done += chunk;
    page_clock.audio_samples += static_cast<int>(chunk);
    if (page_clock.audio_samples >= per_ms) {
      page_clock.audio_samples = 0;
      MoveTicksTo(page_clock.ticks_ms + 1.0);
    }
  }
  for (std::size_t i = 0; i < total; ++i) floats[i] = static_cast<float>(samples[i]) / 32768.0F;
  return floats.data();
}

// Read by the page after each block: 1 once the sound has been quiet long enough to sleep.
EMSCRIPTEN_KEEPALIVE int zimrona_audio_quiet(int rate) {
  return static_cast<double>(page_clock.quiet_samples) >= kQuietSeconds * rate ? 1 : 0;
}

}  // extern "C"

namespace {

EM_JS(void, page_sound_wanted, (), { Module.page.soundWanted(); });

// A tone wakes the sound when it sleeps.
class PageSpeaker : public SpeakerSink {
 public:
  void SpeakerChanged(SpeakerState state) override {
    if (state.gate) page_sound_wanted();
  }
};
PageSpeaker page_speaker;

}  // namespace

void StartPageSound() {
  SetSpeakerSink(&page_speaker);
}
