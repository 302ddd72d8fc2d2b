#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/sdl_speaker.h"
#include "host/run/process_life.h"
#include "listen.h"
#include "platform/crt.h"
#include "support/temp_folder.h"

namespace {

using std::chrono::milliseconds;

std::vector<std::int16_t> Render(SquareWaveVoice& voice, SpeakerState state, int count) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(count));
  voice.Render(state, out);
  return out;
}

// Hz from the rising zero crossings of samples.
double MeasuredHz(std::span<const std::int16_t> samples) {
  std::vector<std::size_t> rising;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) rising.push_back(i);
  }
  if (rising.size() < 2) return 0.0;
  return static_cast<double>(rising.size() - 1) * kSpeakerSampleRate /
         static_cast<double>(rising.back() - rising.front());
}

// The strength of one frequency in samples, relative to a full-scale sine (Goertzel).
double Strength(std::span<const std::int16_t> samples, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / kSpeakerSampleRate;
  double s1 = 0.0;
  double s2 = 0.0;
  for (const std::int16_t x : samples) {
    const double s = x + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double power = s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2;
  return 2.0 * std::sqrt(power) / static_cast<double>(samples.size()) / 32767.0;
}

int Peak(std::span<const std::int16_t> samples) {
  int peak = 0;
  for (const std::int16_t x : samples) peak = std::max(peak, std::abs(static_cast<int>(x)));
  return peak;
}

struct ToneCase {
  std::uint16_t divisor;
  bool gate;
  double hz;  // 0: silence
};

TEST(SquareWaveVoice, SoundsTheDivisorsToneAndNothingAboveHearing) {
  for (const ToneCase c :
       {ToneCase{1140, true, 1046.6}, ToneCase{18243, true, 65.4}, ToneCase{151, true, 7902.0},
        ToneCase{60, true, 19886.3}, ToneCase{1491, true, 800.3}, ToneCase{36, true, 0},
        ToneCase{50, true, 0}, ToneCase{1140, false, 0}}) {
    SquareWaveVoice voice;
    const std::vector<std::int16_t> samples = Render(voice, {c.divisor, c.gate}, 24000);
    const std::span<const std::int16_t> steady(samples.data() + 200, samples.size() - 200);
    if (c.hz == 0) {
      EXPECT_EQ(Peak(samples), 0) << c.divisor;
      continue;
    }
    EXPECT_NEAR(MeasuredHz(steady), c.hz, c.hz * 0.002) << c.divisor;
    // Moderate: about a quarter of full scale, the ripple included.
    EXPECT_GT(Peak(steady), 5000) << c.divisor;
    EXPECT_LT(Peak(steady), 10000) << c.divisor;
  }
}

TEST(SquareWaveVoice, HighTonesDoNotAliasIntoLowWhistles) {
  struct Case {
    std::uint16_t divisor;
    double alias_hz;  // where a plain square's fifth or seventh harmonic folds back to
  };
  for (const Case c : {Case{151, 48000 - 5 * 7902.0}, Case{226, 48000 - 5 * 5279.6},
                       Case{302, 48000 - 7 * 3951.0}}) {
    SquareWaveVoice voice;
    const std::vector<std::int16_t> samples = Render(voice, {c.divisor, true}, 48000);
    const double fundamental = static_cast<double>(kTimerClockHz) / c.divisor;
    EXPECT_GT(Strength(samples, fundamental), 0.2) << c.divisor;
    EXPECT_LT(Strength(samples, std::abs(c.alias_hz)), 0.001) << c.divisor;
  }
}

TEST(SquareWaveVoice, FadesInAndOutWithoutClicks) {
  for (const std::uint16_t off_divisor : {std::uint16_t{36}, std::uint16_t{1140}}) {
    SquareWaveVoice voice;
    const std::vector<std::int16_t> start = Render(voice, {1140, true}, 480);
    const int peak = Peak(start);
    // The first samples grow with the fade instead of jumping to the plateau.
    for (std::size_t i = 0; i < 96; ++i) {
      EXPECT_LE(std::abs(start[i]), peak * static_cast<int>(i + 1) / 96 + 1) << i;
    }
    const bool gate_off = off_divisor != 36;
    const std::vector<std::int16_t> stop = Render(voice, {off_divisor, !gate_off}, 480);
    for (std::size_t i = 0; i < 96; ++i) {
      EXPECT_LE(std::abs(stop[i]), peak * static_cast<int>(96 - i) / 96 + 1) << i;
    }
    EXPECT_GT(Peak(std::span(stop).first(48)), peak / 4);  // it fades, it does not cut
    EXPECT_EQ(Peak(std::span(stop).subspan(96)), 0);
  }
}

// The real timer thread, with SDL's audio driver that has no device.
TEST(RealTimer, TicksAt18HzAnd72HzDuringATuneWithoutDrift) {
  FreshPlayer();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const auto before = std::chrono::steady_clock::now();
  StartTimerAndSpeaker();
  EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(50));
  std::this_thread::sleep_for(milliseconds(550));
  EXPECT_NEAR(SystemClockTicks(), 10, 1);  // 18.2 a second
  PlayTune(ReplayTune, 1);
  const std::uint32_t clock_before = SystemClockTicks();
  const std::uint32_t ticks_before = TimerTicks();
  std::this_thread::sleep_for(milliseconds(550));
  // 72.8 a second; the sound may lag the clock by a few ticks before they catch up.
  EXPECT_NEAR(TimerTicks() - ticks_before, 40, 4);
  EXPECT_NEAR(SystemClockTicks() - clock_before, 10, 1);
  EXPECT_GT(TuneState.current_note, 0);
  StopTune();
  StopTimerAndSpeaker();
  const std::uint32_t stopped = TimerTicks();
  std::this_thread::sleep_for(milliseconds(120));
  EXPECT_EQ(TimerTicks(), stopped);
  StopTimerAndSpeaker();  // harmless again
  UseManualTimer();
}

// A stretch of sound in the samples: where it starts and ends, in samples.
struct Sound {
  std::size_t first;
  std::size_t last;
  double Ms() const { return static_cast<double>(last + 1 - first) * 1000.0 / kSpeakerSampleRate; }
};

// Stretches of sound parted by at least 2 ms of silence.
std::vector<Sound> SoundsIn(std::span<const std::int16_t> samples) {
  std::vector<Sound> sounds;
  std::size_t quiet = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] == 0) {
      ++quiet;
      continue;
    }
    if (sounds.empty() || quiet >= 96) {
      sounds.push_back({i, i});
    } else {
      sounds.back().last = i;
    }
    quiet = 0;
  }
  return sounds;
}

std::vector<std::int16_t> ReadSamples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

TEST(SpeakerAudio, DiskDriverGetsTheGuessTonesAndTheReplayTunesFirstNotes) {
  FreshPlayer();
  const TempFolder folder;
  const std::string file = folder / "speaker";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  StartTimerAndSpeaker();
  ASSERT_TRUE(WaitForSpeakerAudio(2000));
  std::this_thread::sleep_for(milliseconds(30));
  ToneOn(800);
  std::this_thread::sleep_for(milliseconds(100));
  ToneOn(1100);
  std::this_thread::sleep_for(milliseconds(100));
  ToneOff();
  std::this_thread::sleep_for(milliseconds(60));
  PlayTune(ReplayTune, 1);
  std::this_thread::sleep_for(milliseconds(480));  // c, e4 and g: 33 ticks, 453 ms
  StopTune();
  StopTimerAndSpeaker();
  UseManualTimer();
  const std::vector<std::int16_t> samples = ReadSamples(file);

  const std::vector<Sound> sounds = SoundsIn(samples);
  std::string heard;
  for (const Sound& s : sounds) {
    heard += std::to_string(s.first) + ": " + std::to_string(s.Ms()) + " ms at " +
             std::to_string(MeasuredHz(std::span(samples).subspan(s.first, s.last - s.first))) +
             " Hz\n";
  }
  SCOPED_TRACE(heard);
  ASSERT_GE(sounds.size(), 4u);
  // The tone pair: 800 Hz then 1100 Hz without a gap, 200 ms in all.
  const Sound pair = sounds[0];
  const std::size_t third = (pair.last - pair.first) / 3;
  EXPECT_NEAR(MeasuredHz(std::span(samples).subspan(pair.first, third)), 800.3, 2.0);
  EXPECT_NEAR(MeasuredHz(std::span(samples).subspan(pair.last - third, third)), 1100.7, 2.0);
  EXPECT_NEAR(pair.Ms(), 200.0, 25.0);
  // c (523.3 Hz) 4 ticks sounding and 4 silent, e (659.2 Hz) 8 and 9, g (784.0 Hz) 4.
  struct Note {
    double hz;
    double sounding_ms;
    double gap_ms;  // to the next note
  };
  const Note notes[] = {{523.3, 54.9, 54.9}, {659.2, 109.8, 123.6}, {784.0, 54.9, 0}};
  for (std::size_t n = 0; n < 3; ++n) {
    const Sound& s = sounds[n + 1];
    EXPECT_NEAR(MeasuredHz(std::span(samples).subspan(s.first, s.last - s.first)), notes[n].hz, 2.0)
        << n;
    EXPECT_NEAR(s.Ms(), notes[n].sounding_ms, 15.0) << n;
    if (notes[n].gap_ms > 0) {
      const double gap =
          static_cast<double>(sounds[n + 2].first - s.last) * 1000.0 / kSpeakerSampleRate;
      EXPECT_NEAR(gap, notes[n].gap_ms, 15.0) << n;
    }
  }
}

}  // namespace

namespace {

// While the sound calls back, its samples time the ticks: each tick falls on the sample where its
// period ends, and the tick thread stands by; when the calls stop, the thread ticks again.
TEST(AudioClock, TheSoundsSamplesTimeTheTicksAndTheThreadTakesOverWhenTheyStop) {
  FreshPlayer();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // no callbacks of SDL's own
  StartTimerAndSpeaker();
  ProgramTimerChannel0(16384);  // a tune's rate: one tick every 658.7 samples at 48 kHz
  std::vector<std::size_t> chunks;
  const std::uint32_t ticks_before = TimerTicks();
  std::size_t fed = 0;
  while (fed < 48000) {
    std::size_t left = std::min<std::size_t>(480, 48000 - fed);  // one callback's buffer
    while (left > 0) {
      const std::size_t chunk = AudioTimerStep(left, kSpeakerSampleRate);
      ASSERT_GE(chunk, 1U);
      ASSERT_LE(chunk, left);
      chunks.push_back(fed + chunk);
      fed += chunk;
      left -= chunk;
    }
  }
  // 48000 samples hold 72.8 periods; the first period starts when the sound takes over.
  EXPECT_NEAR(TimerTicks() - ticks_before, 72, 1);
  // Every tick's sample is a chunk boundary: 658.7 samples apart, rounded up.
  for (int k = 1; k <= 72; ++k) {
    const auto tick_sample = static_cast<std::size_t>((k * 16384LL * 48000 + 1193179) / 1193180);
    EXPECT_NE(std::find(chunks.begin(), chunks.end(), tick_sample), chunks.end()) << k;
  }
  // No more calls: within a quarter of a second the thread ticks by itself again.
  const std::uint32_t at_stop = TimerTicks();
  std::this_thread::sleep_for(milliseconds(600));
  EXPECT_GE(TimerTicks() - at_stop, 15U);
  StopTimerAndSpeaker();
  UseManualTimer();
  unsetenv("SDL_AUDIODRIVER");
}

TEST(AudioClock, ASoundThatAsksTooSlowlyDoesNotSlowTheTuneDown) {
  FreshPlayer();
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  StartTimerAndSpeaker();
  ProgramTimerChannel0(16384);
  const std::uint32_t ticks_before = TimerTicks();
  const auto start = std::chrono::steady_clock::now();
  // 10 ms of samples every 20 ms: the sound asks at half the speed it plays.
  for (int call = 1; call <= 50; ++call) {
    std::size_t left = 480;
    while (left > 0) left -= AudioTimerStep(left, kSpeakerSampleRate);
    std::this_thread::sleep_until(start + milliseconds(20 * call));
  }
  // A second of the clock: 72.8 ticks, not the 36 that the samples alone would time.
  EXPECT_NEAR(TimerTicks() - ticks_before, 72, 4);
  StopTimerAndSpeaker();
  UseManualTimer();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

namespace {

// The speaker sleeps after two quiet seconds: the device closes, the clock thread ticks, and the
// next tone opens it again. Each case runs on the disk driver (which writes the samples of the
// device's last opening) from start to sleep, then does what it names.
class SpeakerSleep : public ::testing::Test {
 protected:
  void SetUp() override {
    FreshPlayer();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    const auto start = std::chrono::steady_clock::now();
    StartTimerAndSpeaker();
    ASSERT_TRUE(WaitForSpeakerAudio(2000));
    while (!SpeakerAudioAsleep() && std::chrono::steady_clock::now() - start < milliseconds(4000)) {
      std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_TRUE(SpeakerAudioAsleep()) << "the quiet device never went to sleep";
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(2000));
    EXPECT_TRUE(SpeakerAudioPlaying());  // asleep is not failed
  }
  void TearDown() override {
    StopTune();
    ToneOff();
    StopTimerAndSpeaker();
    UseManualTimer();
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_AUDIODRIVER");
  }
  std::vector<Sound> Sounds() const { return SoundsIn(ReadSamples(file_)); }

  const TempFolder folder_;
  const std::string file_ = folder_ / "speaker";
};

TEST_F(SpeakerSleep, TheClockThreadTicksAndATonePairWakesTheDeviceForItsFullLength) {
  // Asleep, the system clock keeps its time (its ticks may come in a batch a second).
  const std::uint32_t clock_before = SystemClockTicks();
  std::this_thread::sleep_for(milliseconds(2100));
  EXPECT_NEAR(SystemClockTicks() - clock_before, 38, 19);
  EXPECT_TRUE(SpeakerAudioAsleep());
  // The tune player's silence, a tone above hearing with the speaker on, does not wake it.
  ProgramSpeakerChannel(36);
  SetSpeakerGate(true);
  SetSpeakerGate(false);
  EXPECT_TRUE(SpeakerAudioAsleep());

  const auto before = std::chrono::steady_clock::now();
  ToneOn(800);
  EXPECT_FALSE(SpeakerAudioAsleep());  // the tone waited for the device
  EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(200));
  std::this_thread::sleep_for(milliseconds(100));
  ToneOn(1100);
  std::this_thread::sleep_for(milliseconds(100));
  ToneOff();
  std::this_thread::sleep_for(milliseconds(40));
  const long long wake_ns = SpeakerToneToSoundNs();
  EXPECT_GE(wake_ns, 0);
  EXPECT_LE(wake_ns, 15'000'000);
  StopTimerAndSpeaker();

  const std::vector<Sound> sounds = Sounds();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_NEAR(sounds[0].Ms(), 200.0, 25.0);
}

TEST_F(SpeakerSleep, ATuneWakesTheDeviceFromItsFirstNoteAndKeepsItsNotes) {
  PlayTune(ReplayTune, 1);
  std::this_thread::sleep_for(milliseconds(480));  // c, e4 and g: 33 ticks, 453 ms
  StopTune();
  StopTimerAndSpeaker();
  const std::vector<std::int16_t> samples = ReadSamples(file_);
  const std::vector<Sound> sounds = SoundsIn(samples);
  ASSERT_GE(sounds.size(), 3u);
  const double sounding_ms[] = {54.9, 109.8, 54.9};
  const double hz[] = {523.3, 659.2, 784.0};
  for (std::size_t n = 0; n < 3; ++n) {
    EXPECT_NEAR(sounds[n].Ms(), sounding_ms[n], 15.0) << n;
    EXPECT_NEAR(
        MeasuredHz(std::span(samples).subspan(sounds[n].first, sounds[n].last - sounds[n].first)),
        hz[n], 2.0)
        << n;
  }
  EXPECT_NEAR(static_cast<double>(sounds[1].first - sounds[0].last) * 1000.0 / kSpeakerSampleRate,
              54.9, 15.0);
}

TEST_F(SpeakerSleep, ADeviceThatCannotComeBackIsSilenceAndTheTicksGoOn) {
  setenv("SDL_DISKAUDIOFILE", (folder_ / "none/speaker").c_str(), 1);
  const auto before = std::chrono::steady_clock::now();
  ToneOn(800);
  EXPECT_LT(std::chrono::steady_clock::now() - before, milliseconds(1100));
  EXPECT_FALSE(SpeakerAudioPlaying());
  EXPECT_FALSE(SpeakerAudioAsleep());
  ToneOff();
  PlayTune(ReplayTune, 1);
  const std::uint32_t ticks_before = TimerTicks();
  std::this_thread::sleep_for(milliseconds(550));
  EXPECT_NEAR(TimerTicks() - ticks_before, 40, 4);  // the thread ticks the tune at 72.8 a second
}

}  // namespace
