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
#include <deque>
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
  // otherwise for a batch of the system clock's. While the sound's clock leads, it runs the ticks
  // and the timer only looks in as rarely as in Run (asked at every wait of the game's, a tick due
  // "now" would wake the page once more for each of them).
  int WantedPeriodMs(double now_ms) const {
    if (GetTimerVector() == SystemClockTick) return kSystemClockBatchMs;
    if (AudioClockLeads()) return static_cast<int>(kAudioClockLeadMs);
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

// The speaker as the page's sound hears it. The page asks for its samples in blocks of about
// 21 ms, and not always on time, while the game changes the speaker between them; heard at the
// next block, a 50 ms tone of a guess would last 36 to 65 ms. So every change is heard at a
// sample of its own, a little ahead of what is already rendered, and the game's delays count in
// samples: the tones of a guess keep their length, whenever the page's timer woke the game and
// whenever the page asks for sound, as the tunes keep theirs. The same lead puts the tune's ticks
// in order with the game's changes.
class PageSpeaker : public SpeakerSink {
 public:
  void SpeakerChanged(SpeakerState state) override {
    std::int64_t at = 0;
    if (rendering_) {
      at = render_at_ + kLeadSamples;  // a tick run by the sound's own clock
    } else {
      // A change that starts a sound from silence is heard one lead after what is rendered;
      // a change that follows it goes on from there by the game's delays, as long as that still
      // lies ahead of the sound and not far beyond.
      at = game_at_;
      if ((changes_.empty() && !heard_.gate) || at < rendered_ ||
          at > rendered_ + kLeadSamples + kMostAheadSamples) {
        at = rendered_ + kLeadSamples;
      }
      if (state.gate) {
        // A tone wakes the sound when it sleeps, and keeps it from sleeping again before the tone
        // is heard, one lead after the silence the sound renders first.
        quiet_samples = 0;
        page_sound_wanted();
      }
    }
    at = std::max(at, last_at_);
    last_at_ = at;
    if (!rendering_) game_at_ = at;
    if (changes_.size() == kMostChanges) {
      heard_ = changes_.front().state;  // no sound asks for them (it never started)
      changes_.pop_front();
    }
    changes_.push_back(Change{at, state});
  }

  // The game slept: its own time moves on by exactly that much.
  void Slept(int ms) { game_at_ += static_cast<std::int64_t>(ms) * rate_ / 1000; }

  // Around the ticks that the sound's clock runs before the sample at position.
  void TicksRunAt(std::int64_t position) {
    rendering_ = true;
    render_at_ = position;
  }
  void TicksDone() { rendering_ = false; }

  // The state heard at position, and how many samples from there it stays so (at most most).
  SpeakerState HeardAt(std::int64_t position, std::size_t& most) {
    while (!changes_.empty() && changes_.front().at <= position) {
      heard_ = changes_.front().state;
      changes_.pop_front();
    }
    if (!changes_.empty()) {
      most = std::min(most, static_cast<std::size_t>(changes_.front().at - position));
    }
    return heard_;
  }

  void Rendered(std::size_t count, int rate) {
    rendered_ += static_cast<std::int64_t>(count);
    if (rate > 0) rate_ = rate;
  }
  std::int64_t RenderedSamples() const { return rendered_; }

  void Reset() {
    changes_.clear();
    heard_ = SpeakerState{};
    game_at_ = last_at_ = rendered_;
  }

 private:
  // Two of the page's blocks: a change is never due before the block that is being rendered.
  static constexpr std::int64_t kLeadSamples = 2048;
  // A game's time further ahead than this means the sound had stopped asking meanwhile.
  static constexpr std::int64_t kMostAheadSamples = 9600;
  static constexpr std::size_t kMostChanges = 256;
  struct Change {
    std::int64_t at;
    SpeakerState state;
  };
  std::deque<Change> changes_;
  SpeakerState heard_;
  std::int64_t rendered_ = 0;  // samples rendered so far
  std::int64_t game_at_ = 0;   // the game's time, in samples, since its last change
  std::int64_t last_at_ = 0;   // the latest change queued
  std::int64_t render_at_ = 0;
  bool rendering_ = false;
  int rate_ = kSpeakerSampleRate;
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
  page_speaker.Reset();
  page_ticks.Start();
  SetSpeakerSink(&page_speaker);
}

void PageSoundSlept(int milliseconds) {
  page_speaker.Slept(milliseconds);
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
  const std::int64_t start = page_speaker.RenderedSamples();
  while (done < total) {
    const auto position = start + static_cast<std::int64_t>(done);
    page_speaker.TicksRunAt(position);
    std::size_t chunk = AudioTimerStep(total - done, rate);
    page_speaker.TicksDone();
    const SpeakerState speaker = page_speaker.HeardAt(position, chunk);
    voice.Render(speaker, std::span(samples.data() + done, chunk));
    done += chunk;
    if (speaker.gate || GetTimerVector() != SystemClockTick) {
      quiet_samples = 0;
    } else {
      quiet_samples += static_cast<long>(chunk);
    }
  }
  page_speaker.Rendered(total, rate);
  for (std::size_t i = 0; i < total; ++i) floats[i] = static_cast<float>(samples[i]) / 32768.0F;
  return floats.data();
}

// Read by the page after each block: 1 once the sound has been quiet long enough to sleep.
EMSCRIPTEN_KEEPALIVE int zimrona_audio_quiet() {
  return static_cast<double>(quiet_samples) >= kQuietSeconds * kSpeakerSampleRate ? 1 : 0;
}

}  // extern "C"
