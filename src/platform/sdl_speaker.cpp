#include "platform/sdl_speaker.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <thread>

#include "platform/pc_timer.h"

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
// 10 ms a buffer: a new tone is heard within about 20 ms of the call that sets it.
constexpr int kBufferSamples = 480;

enum AudioStatus : int { kNotStarted, kStarting, kPlaying, kFailed };

std::atomic<int> audio_status{kNotStarted};
// How long the end of the game waits for the sound system: a device that hangs (a stuck driver, a
// pipe that nobody reads) must not keep the game from ending. A sound system given up on this way
// is not started again in this process.
constexpr auto kStopPatience = std::chrono::milliseconds(1000);
std::atomic<bool> audio_abandoned{false};
std::thread* audio_starter = nullptr;  // never destroyed, so no thread object outlives main
SDL_AudioDeviceID audio_device = 0;
SquareWaveVoice voice;

// The sound library and the many libraries it pulls in are loaded by the audio starter thread, not
// when the program starts, so that loading them never delays the first screen. Set before the
// status says playing; never unloaded.
struct SdlCalls {
  decltype(&SDL_SetHint) SetHint = nullptr;
  decltype(&SDL_Init) Init = nullptr;
  decltype(&SDL_Quit) Quit = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus = nullptr;
};
SdlCalls sdl;

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool LoadSdl() {
  if (sdl.Init != nullptr) return true;
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  SdlCalls calls;
  if (!Resolve(library, "SDL_SetHint", calls.SetHint) ||
      !Resolve(library, "SDL_Quit", calls.Quit) ||
      !Resolve(library, "SDL_OpenAudioDevice", calls.OpenAudioDevice) ||
      !Resolve(library, "SDL_PauseAudioDevice", calls.PauseAudioDevice) ||
      !Resolve(library, "SDL_CloseAudioDevice", calls.CloseAudioDevice) ||
      !Resolve(library, "SDL_GetAudioDeviceStatus", calls.GetAudioDeviceStatus) ||
      !Resolve(library, "SDL_Init", calls.Init)) {
    return false;
  }
  sdl = calls;
  return true;
}

void FillAudio(void*, Uint8* stream, int length) {
  auto* samples = reinterpret_cast<std::int16_t*>(stream);
  const std::size_t total = static_cast<std::size_t>(length) / sizeof(std::int16_t);
  // The timer's ticks fall between samples, so every note starts on its own sample.
  std::size_t done = 0;
  while (done < total) {
    const std::size_t chunk = AudioTimerStep(total - done, kSpeakerSampleRate);
    voice.Render(CurrentSpeakerState(), std::span(samples + done, chunk));
    done += chunk;
  }
}

void OpenAudio() {
  // The game has its own handling of Ctrl-C and of its end; SDL must not take the signals.
  if (!LoadSdl()) {
    audio_status = kFailed;
    return;
  }
  sdl.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl.Init(SDL_INIT_AUDIO) != 0) {
    audio_status = kFailed;
    return;
  }
  voice = SquareWaveVoice{};  // no tail of an earlier run's last tone
  SDL_AudioSpec want{};
  want.freq = kSpeakerSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = FillAudio;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the device wants, and the disk driver of the tests
  // writes exactly these samples.
  audio_device = sdl.OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device == 0) {
    sdl.Quit();
    audio_status = kFailed;
    return;
  }
  sdl.PauseAudioDevice(audio_device, 0);
  audio_status = kPlaying;
}

}  // namespace

void SquareWaveVoice::Render(SpeakerState state, std::span<std::int16_t> out) {
  const double hz = static_cast<double>(kPitClockHz) / (state.divisor == 0 ? 65536 : state.divisor);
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

void StartSpeakerAudio() {
  if (audio_abandoned) return;
  int expected = kNotStarted;
  if (!audio_status.compare_exchange_strong(expected, kStarting)) return;
  audio_starter = new std::thread(OpenAudio);
}

namespace {

// Waits until done is true, at most kStopPatience.
bool WaitPatiently(const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + kStopPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

void StopSpeakerAudio() {
  if (audio_abandoned) return;
  if (audio_starter != nullptr) {
    if (!WaitPatiently([] { return audio_status != kStarting; })) {
      // Still opening (the device hangs): leave the thread to the end of the process.
      audio_starter->detach();
      audio_abandoned = true;
      return;
    }
    audio_starter->join();
    delete audio_starter;
    audio_starter = nullptr;
  }
  if (audio_device != 0) {
    // Closing waits for SDL's own audio thread, which may be stuck in a write that never returns.
    auto closed = std::make_shared<std::atomic<bool>>(false);
    std::thread closer([device = audio_device, closed] {
      sdl.CloseAudioDevice(device);
      sdl.Quit();
      *closed = true;
    });
    audio_device = 0;
    if (!WaitPatiently([&closed] { return closed->load(); })) {
      closer.detach();
      audio_abandoned = true;
      return;
    }
    closer.join();
  }
  audio_status = kNotStarted;
}

bool WaitForSpeakerAudio(int timeout_ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (audio_status == kStarting && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return audio_status == kPlaying;
}

bool SpeakerAudioAbandoned() {
  return audio_abandoned;
}

bool SpeakerAudioPlaying() {
  // The device is set before the status says playing, and stays until the stop.
  if (audio_abandoned || audio_status != kPlaying) return false;
  return sdl.GetAudioDeviceStatus(audio_device) == SDL_AUDIO_PLAYING;
}
