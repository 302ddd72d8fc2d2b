#include "host/audio/sdl_speaker.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/pc_timer.h"

namespace {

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
  // The audio's part of SDL only: the window may hold its video part open meanwhile.
  decltype(&SDL_QuitSubSystem) Quit = nullptr;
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
      !Resolve(library, "SDL_QuitSubSystem", calls.Quit) ||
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
    sdl.Quit(SDL_INIT_AUDIO);
    audio_status = kFailed;
    return;
  }
  sdl.PauseAudioDevice(audio_device, 0);
  audio_status = kPlaying;
}

}  // namespace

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
      sdl.Quit(SDL_INIT_AUDIO);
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
