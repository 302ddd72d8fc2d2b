// Time on the page, which has no threads: the timer's ticks run between the program's waits, from
// the sound's callback while the sound plays (so notes fall on their samples) and from the page's
// timer otherwise. Both are called by the page and never wait; every tick runs on the game's own
// thread, so "interrupts disabled" needs no lock here.
#include "host/web/private/web_clock.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "host/web/private/web_console.h"
#include "host/web/private/web_page.h"
#include "platform/pc_speaker.h"
#include "platform/pc_timer.h"
#include "platform/speaker_voice.h"
#include "platform/tick_source.h"

namespace {

// Nobody waits on the system clock's own ticks, so they may run in arrears, in batches: the page
// then wakes once a second instead of 18 times.
constexpr int kSystemClockBatchMs = 1000;
// After a long stall (a page in the background) the ticks go on from now instead of racing.
constexpr double kLongestLagMs = 1000.0;
constexpr int kLongestBlock = 16384;
// After this long without a sound or a tune the page lets the sound sleep; a tone wakes it.
constexpr double kQuietSeconds = 2.0;

double PeriodMs() {
  return static_cast<double>(TimerPeriodCycles()) * 1000.0 / kTimerClockHz;
}

// The ticks of the page's timer, on deadlines in the page's clock.
class PageTicks : public TickSource {
 public:
  void Start() {
    next_ms_ = PageNowMs() + PeriodMs();
    standing_by_ = false;
    SetTickSource(this);
  }

  void Reprogrammed() override {
    // From a tick's own handler the new rate counts from that tick's deadline (the loop in Run);
    // from the game, from now.
    if (!InTimerTick()) next_ms_ = PageNowMs() + PeriodMs();
  }

  void WaitForTick() override {
    // The page's timer or sound runs the tick meanwhile.
    PageConsole().Sleep(std::max(1, static_cast<int>(std::lround(PeriodMs()))));
  }

  void Stop() override {}

  // Called by the page's timer: runs the due ticks; returns when it wants to be called again.
  int Run(double now_ms) {
    if (CurrentTickSource() != this) return kSystemClockBatchMs;
    if (AudioClockLeads()) {
      standing_by_ = true;
      return static_cast<int>(kAudioClockLeadMs);
    }
    if (standing_by_ || now_ms - next_ms_ > kLongestLagMs) {
      // The sound led until now, or the page slept: the ticks start afresh from here.
      standing_by_ = false;
      next_ms_ = now_ms + PeriodMs();
    }
    while (next_ms_ <= now_ms) {
      const double deadline = next_ms_;
      RunTimerTick();
      next_ms_ = deadline + PeriodMs();
    }
    return WantedPeriodMs(now_ms);
  }

  // How soon the timer must come back: for the next tick while a tune's handler is in the vector,
  // otherwise for a batch of the system clock's.
  int WantedPeriodMs(double now_ms) const {
    if (GetTimerVector() == SystemClockTick) return kSystemClockBatchMs;
    return std::clamp(static_cast<int>(std::ceil(next_ms_ - now_ms)), 1, kSystemClockBatchMs);
  }

 private:
  double next_ms_ = 0.0;      // page time of the next tick
  bool standing_by_ = false;  // the sound's clock led at the last call
};

PageTicks page_ticks;

SquareWaveVoice voice;
std::array<std::int16_t, kLongestBlock> samples;
std::array<float, kLongestBlock> floats;
long quiet_samples = 0;  // rendered since the speaker last sounded or a tune ran

// clang-format off
EM_JS(void, page_sound_wanted, (), { Module.page.soundWanted(); });
// clang-format on

// A tone wakes the sound when it sleeps.
class PageSpeaker : public SpeakerSink {
 public:
  void SpeakerChanged(SpeakerState state) override {
    if (state.gate) page_sound_wanted();
  }
};
PageSpeaker page_speaker;

// Read by the page's waits: how soon the page's timer must run the ticks (the next tick while a
// tune plays; otherwise rarely, since the system clock's ticks may run in arrears).
int PageTimerPeriodMs() {
  return page_ticks.WantedPeriodMs(PageNowMs());
}

}  // namespace

void StartPageClock() {
  PageSetTimerPeriod(PageTimerPeriodMs);
  UseManualTimer();
  voice = SquareWaveVoice{};
  quiet_samples = 0;
  page_ticks.Start();
  SetSpeakerSink(&page_speaker);
}

extern "C" {

// Called by the page's timer with its clock; returns how long until it should call again.
EMSCRIPTEN_KEEPALIVE int zimrona_timer(double now_ms) {
  const PageCall call;
  return page_ticks.Run(now_ms);
}

// Called by the page's sound callback: the next count samples at rate Hz (the page asks for the
// voice's own rate), as floats; the ticks that fall among them run between them.
EMSCRIPTEN_KEEPALIVE const float* zimrona_fill_audio(int count, int rate) {
  const PageCall call;
  const std::size_t total = static_cast<std::size_t>(std::clamp(count, 0, kLongestBlock));
  std::size_t done = 0;
  while (done < total) {
    const std::size_t chunk = AudioTimerStep(total - done, rate);
    const SpeakerState speaker = CurrentSpeakerState();
    voice.Render(speaker, std::span(samples.data() + done, chunk));
    done += chunk;
    if (speaker.gate || GetTimerVector() != SystemClockTick) {
      quiet_samples = 0;
    } else {
      quiet_samples += static_cast<long>(chunk);
    }
  }
  for (std::size_t i = 0; i < total; ++i) floats[i] = static_cast<float>(samples[i]) / 32768.0F;
  return floats.data();
}

// Read by the page after each block: 1 once the sound has been quiet long enough to sleep.
EMSCRIPTEN_KEEPALIVE int zimrona_audio_quiet() {
  return static_cast<double>(quiet_samples) >= kQuietSeconds * kSpeakerSampleRate ? 1 : 0;
}

}  // extern "C"
