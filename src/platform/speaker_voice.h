// The speaker's voice: the sound of its state as samples, 48000 a second, a band-limited square
// wave at 1193180 / divisor Hz while the gate is on. Any host's audio may play it.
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
