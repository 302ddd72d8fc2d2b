// The speaker's sound: SDL audio, 48000 Hz mono 16-bit, playing a band-limited square wave at
// 1193180 / divisor Hz while the gate is on. Without an audio device the game is silent and
// nothing else changes.
#pragma once

#include <cstdint>
#include <span>

#include "platform/pc_speaker.h"

inline constexpr int kSpeakerSampleRate = 48000;

// Turns the speaker's state into samples. Only the odd harmonics below 20 kHz are summed, so no
// tone aliases into a whistle and a divisor above hearing (36, the tune player's silence) has none
// at all; the loudness fades in and out over 2 ms, so starts, stops and silences never click.
class SquareWaveVoice {
 public:
  // Fills out with the sound of state, going on from where the last call left off.
  void Render(SpeakerState state, std::span<std::int16_t> out);

 private:
  double phase_ = 0.0;      // radians, 0 to 2 pi
  double frequency_ = 0.0;  // Hz of the last audible tone, kept while it fades out
  int harmonics_ = 0;       // odd harmonics summed for it
  double gain_ = 0.0;       // 0 to 1
};

// Called by StartTimerAndSpeaker: opens the audio on a thread of its own and returns at once.
void StartSpeakerAudio();
// Called by StopTimerAndSpeaker: waits for a start in progress, then closes the audio. A sound
// system that does not finish either within a second is left behind, so the game still ends.
void StopSpeakerAudio();
// For the tests: waits up to timeout_ms for the audio to start; true once it plays, false when it
// failed, was never started, or has not started in time.
bool WaitForSpeakerAudio(int timeout_ms);
// True once a stop has given up on a sound system that hung.
bool SpeakerAudioAbandoned();
// For the tests: true while the audio device is open and playing; false once it failed, has gone
// away under the game (a driver that can no longer write), or was never started.
bool SpeakerAudioPlaying();
