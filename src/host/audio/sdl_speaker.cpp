#include "host/audio/sdl_speaker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "host/sdl/sdl_library.h"
#include "platform/pc_timer.h"
#include "platform/tick_source.h"

namespace {

// 10 ms a buffer: a new tone is heard within about 20 ms of the call that sets it.
constexpr int kBufferSamples = 480;
// After this long with the speaker silent and no tune holding the timer, the device is closed, so
// that neither SDL's audio thread nor the driver behind it wakes 100 times a second for silence;
// the timer's ticks go back to the clock thread, and the next tone opens the device again.
constexpr int kSleepAfterSamples = 2 * kSpeakerSampleRate;
// How long a tone waits for its device to come back from sleep before it goes on without it (the
// device then counts as failed once it does fail).
constexpr auto kWakePatience = std::chrono::milliseconds(1000);

enum AudioStatus : int { kNotStarted, kStarting, kPlaying, kFailed };

std::atomic<int> audio_status{kNotStarted};
// How long the end of the game waits for the sound system: a device that hangs (a stuck driver, a
// pipe that nobody reads) must not keep the game from ending. A sound system given up on this way
// is not started again in this process.
constexpr auto kStopPatience = std::chrono::milliseconds(1000);
std::atomic<bool> audio_abandoned{false};
// Opens the audio, then closes and opens the device as the speaker sleeps and wakes, and closes it
// at the stop. Deleted once joined; one given up on is detached and left to the end of the
// process. A pointer, so that no thread object of ours is left for that end to destroy.
std::thread* audio_keeper = nullptr;
std::atomic<bool> keeper_done{false};
std::atomic<SDL_AudioDeviceID> audio_device{0};
SquareWaveVoice voice;

// What the keeper is asked to do, and whether the device sleeps; guarded by keeper_mutex, which is
// never held across a call into SDL.
std::mutex keeper_mutex;
std::condition_variable keeper_wake;  // the keeper waits on it
std::condition_variable device_back;  // a tone waits on it for the device to come back
bool keeper_stop = false;
bool sleep_wanted = false;               // by the audio callback, after the quiet spell
bool wake_wanted = false;                // by a tone while the device sleeps
bool asleep = false;                     // the device is closed on purpose
std::atomic<bool> asleep_now{false};     // the same, for a look without the lock
std::atomic<bool> closed_asleep{false};  // and its closing has ended

// Only the audio callback touches this (and the keeper, before the device's callbacks start).
int quiet_samples = 0;
// For the benchmark: steady nanoseconds of the last tone after silence, and of the first sample of
// sound rendered after it.
std::atomic<bool> was_audible{false};
std::atomic<long long> tone_asked_ns{0};
std::atomic<long long> tone_sound_ns{0};

long long SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// SDL and the many libraries it pulls in are loaded by the audio keeper thread, not when the
// program starts, so that loading them never delays the first screen. Set before the status says
// playing.
const SdlLibrary* sdl = nullptr;

// The speaker lets through a tone one can hear (the voice sums nothing above 20 kHz).
bool Audible(SpeakerState state) {
  const long divisor = state.divisor == 0 ? 65536 : state.divisor;
  return state.gate && kTimerClockHz / divisor < 20000;
}

void AskForSleep() {
  std::lock_guard lock(keeper_mutex);
  if (sleep_wanted || asleep) return;
  sleep_wanted = true;
  keeper_wake.notify_one();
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
  const std::int16_t* sound =
      std::find_if(samples, samples + total, [](std::int16_t s) { return s != 0; });
  if (sound != samples + total) {
    quiet_samples = 0;
    if (tone_sound_ns.load() < tone_asked_ns.load()) {
      tone_sound_ns = SteadyNs() + (sound - samples) * 1'000'000'000LL / kSpeakerSampleRate;
    }
    return;
  }
  // A tune that plays holds the timer even through its rests and while muted: the device stays.
  if (GetTimerVector() != SystemClockTick) {
    quiet_samples = 0;
    return;
  }
  quiet_samples = std::min(quiet_samples + static_cast<int>(total), kSleepAfterSamples);
  if (quiet_samples >= kSleepAfterSamples) AskForSleep();
}

// Opens the device and lets it play; false when it cannot be opened.
bool OpenDevice() {
  quiet_samples = 0;
  AudioClockStarting();
  SDL_AudioSpec want{};
  want.freq = kSpeakerSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferSamples;
  want.callback = FillAudio;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to what the device wants, and the disk driver of the tests
  // writes exactly these samples.
  const SDL_AudioDeviceID device = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) return false;
  audio_device = device;
  sdl->SDL_PauseAudioDevice(device, 0);
  return true;
}

bool OpenAudio() {
  // The game has its own handling of Ctrl-C and of its end; SDL must not take the signals.
  std::string error;
  sdl = LoadSdl(error);
  if (sdl == nullptr) return false;
  sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (sdl->SDL_Init(SDL_INIT_AUDIO) != 0) return false;
  voice = SquareWaveVoice{};  // no tail of an earlier run's last tone
  if (!OpenDevice()) {
    sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

// Tells every tone that waits that the device is back, or will not be.
void DeviceSettled() {
  asleep = false;
  asleep_now = false;
  closed_asleep = false;
  device_back.notify_all();
}

void KeepAudio() {
  if (!OpenAudio()) {
    audio_status = kFailed;
    keeper_done = true;
    return;
  }
  audio_status = kPlaying;
  std::unique_lock lock(keeper_mutex);
  for (;;) {
    keeper_wake.wait(
        lock, [] { return keeper_stop || (sleep_wanted && !asleep) || (wake_wanted && asleep); });
    if (keeper_stop) break;
    if (sleep_wanted && !asleep) {
      sleep_wanted = false;
      wake_wanted = false;
      asleep = true;
      asleep_now = true;
      const SDL_AudioDeviceID device = audio_device;
      lock.unlock();
      // Closing waits for SDL's audio thread to end; the callbacks stop with it.
      sdl->SDL_CloseAudioDevice(device);
      AudioClockStopped();
      lock.lock();
      closed_asleep = asleep;
      continue;
    }
    wake_wanted = false;
    lock.unlock();
    const bool opened = OpenDevice();
    lock.lock();
    if (!opened) {
      // As a device that fails at the start: the game goes on silently.
      audio_device = 0;
      audio_status = kFailed;
      DeviceSettled();
      lock.unlock();
      sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
      keeper_done = true;
      return;
    }
    DeviceSettled();
  }
  const bool open = !asleep;
  DeviceSettled();
  lock.unlock();
  // Closing waits for SDL's own audio thread, which may be stuck in a write that never returns:
  // the stop waits for this only so long.
  if (open) sdl->SDL_CloseAudioDevice(audio_device);
  audio_device = 0;
  sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
  keeper_done = true;
}

// Wakes the device for a tone that can be heard. Off the timer's tick the tone waits until the
// device plays again, so that it sounds its full length; a tick never waits, and its tone is heard
// once the device is back.
class SleepWatcher : public SpeakerSink {
 public:
  void SpeakerChanged(SpeakerState state) override {
    const bool audible = Audible(state);
    if (audible && !was_audible.exchange(true)) tone_asked_ns = SteadyNs();
    if (!audible) {
      was_audible = false;
      return;
    }
    std::unique_lock lock(keeper_mutex);
    if (sleep_wanted && !asleep) {
      sleep_wanted = false;  // about to sleep: it stays awake instead
      return;
    }
    if (!asleep) return;
    wake_wanted = true;
    keeper_wake.notify_one();
    if (InTimerTick()) return;
    device_back.wait_for(lock, kWakePatience, [] { return !asleep; });
  }
};
SleepWatcher sleep_watcher;

}  // namespace

void StartSpeakerAudio() {
  if (audio_abandoned) return;
  int expected = kNotStarted;
  if (!audio_status.compare_exchange_strong(expected, kStarting)) return;
  {
    std::lock_guard lock(keeper_mutex);
    keeper_stop = sleep_wanted = wake_wanted = asleep = false;
    asleep_now = false;
    closed_asleep = false;
  }
  keeper_done = false;
  SetSpeakerWatcher(&sleep_watcher);
  audio_keeper = new std::thread(KeepAudio);
}

void StopSpeakerAudio() {
  if (audio_abandoned || audio_keeper == nullptr) return;
  {
    std::lock_guard lock(keeper_mutex);
    keeper_stop = true;
  }
  keeper_wake.notify_all();
  const auto until = std::chrono::steady_clock::now() + kStopPatience;
  while (!keeper_done) {
    if (std::chrono::steady_clock::now() >= until) {
      // Still opening or closing (the device hangs): leave the thread to the end of the process.
      audio_keeper->detach();
      audio_abandoned = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  audio_keeper->join();
  delete audio_keeper;
  audio_keeper = nullptr;
  SetSpeakerWatcher(nullptr);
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
  // The device is set before the status says playing, and stays until the stop; a device asleep
  // is closed on purpose and plays again at the next tone.
  if (audio_abandoned || audio_status != kPlaying) return false;
  if (asleep_now) return true;
  return sdl->SDL_GetAudioDeviceStatus(audio_device) == SDL_AUDIO_PLAYING;
}

bool SpeakerAudioAsleep() {
  return audio_status == kPlaying && closed_asleep;
}

long long SpeakerToneToSoundNs() {
  const long long asked = tone_asked_ns, sounded = tone_sound_ns;
  return asked > 0 && sounded >= asked ? sounded - asked : -1;
}
