#include "host/audio/sdl_speaker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "host/sdl/sdl_library.h"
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
// Made at the start and deleted once joined; one given up on is detached and left to the end of
// the process. A pointer, so that no thread object of ours is left for that end to destroy.
std::thread* audio_starter = nullptr;
SDL_AudioDeviceID audio_device = 0;
SquareWaveVoice voice;

// SDL and the many libraries it pulls in are loaded by the audio starter thread, not when the
// program starts, so that loading them never delays the first screen. Set before the status says
// playing.
const SdlLibrary* sdl = nullptr;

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
  std::string error;
  sdl = LoadSdl(error);
  if (sdl == nullptr) {
    audio_status = kFailed;
    return;
  }
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->SDL_Init(SDL_INIT_AUDIO) != 0) {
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
  audio_device = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (audio_device == 0) {
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_status = kFailed;
    return;
  }
  sdl->SDL_PauseAudioDevice(audio_device, 0);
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
      sdl->SDL_CloseAudioDevice(device);
      sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
  return sdl->SDL_GetAudioDeviceStatus(audio_device) == SDL_AUDIO_PLAYING;
}
