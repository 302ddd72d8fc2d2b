// The first tone after the speaker has gone to sleep: from the tone's call to the first sample of
// sound the audio callback renders, 20 times, each after the device has closed for the quiet;
// beside it the same tone on a device that is awake. SDL's dummy driver, which asks for its
// samples as they would play.
// Links: zimrona_host_run zimrona_host_audio zimrona_host_clock zimrona_music zimrona_platform
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "host/audio/sdl_speaker.h"
#include "host/run/process_life.h"
#include "platform/crt.h"

namespace {

using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 20;

// Waits for the device to sleep; false when it has not after 4 s.
bool WaitAsleep() {
  const auto until = Clock::now() + std::chrono::seconds(4);
  while (!SpeakerAudioAsleep()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// One tone of 100 ms; the time from its call to its first sound, in ms (-1: none came).
double ToneToSoundMs() {
  ToneOn(800);
  std::this_thread::sleep_for(milliseconds(100));
  ToneOff();
  std::this_thread::sleep_for(milliseconds(20));
  const long long ns = SpeakerToneToSoundNs();
  return ns < 0 ? -1.0 : static_cast<double>(ns) / 1e6;
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  const int missing = static_cast<int>(std::count(ms.begin(), ms.end(), -1.0));
  std::printf("%-46s median %6.2f ms   max %6.2f ms   (%zu tones, %d without sound)\n", what,
              ms[ms.size() / 2], ms.back(), ms.size(), missing);
}

}  // namespace

int main() {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  StartTimerAndSpeaker();
  if (!WaitForSpeakerAudio(3000)) {
    std::fprintf(stderr, "the dummy audio driver did not open\n");
    return 1;
  }
  std::vector<double> asleep, awake;
  for (int round = 0; round < kRounds; ++round) {
    if (!WaitAsleep()) {
      std::fprintf(stderr, "the device did not go to sleep\n");
      return 1;
    }
    asleep.push_back(ToneToSoundMs());
    // The floor: the same tone while the device is still awake after the first.
    std::this_thread::sleep_for(milliseconds(100));
    awake.push_back(ToneToSoundMs());
  }
  StopTimerAndSpeaker();
  Report("First tone after a sleep (target at most 15)", asleep);
  Report("A tone on a device awake (the floor)", awake);
  return 0;
}
