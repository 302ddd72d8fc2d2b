// The PC speaker: timer channel 2 makes a square wave at 1193180 / divisor Hz, and bits 0 (gate)
// and 1 (speaker data) of the system control port let it through. ToneOn/ToneOff and the tune
// player program it; the audio (or a recorder in the tests) turns the state into sound.
#pragma once

#include <cstdint>

#include "platform/timer_clock.h"

struct SpeakerState {
  std::uint16_t divisor = 0;  // channel 2's divisor; 0 counts as 65536
  bool gate = false;          // bits 0 and 1 of port 0x61 both set

  bool operator==(const SpeakerState&) const = default;
};

// Called by ToneOn and the tune player: loads channel 2 (mode 3, square wave) with a divisor.
// Never blocks, so the timer tick may call it.
void ProgramSpeakerChannel(std::uint16_t divisor);
// Called by ToneOn/ToneOff and the tune player: sets or clears bits 0 and 1 of port 0x61 together.
void SetSpeakerGate(bool on);
// Read by the tests and the audio; never blocks.
SpeakerState CurrentSpeakerState();
// Called by the tests: channel 2 and the gate back as at load (divisor 0, speaker off).
void ResetSpeaker();

// Told of every change of the speaker's state, on the thread that made it (the timer tick too).
class SpeakerSink {
 public:
  virtual ~SpeakerSink() = default;
  virtual void SpeakerChanged(SpeakerState state) = 0;
};
// The sound sink: what the gate and the divisor drive. Not owned; nullptr for none. A host's audio
// may instead read CurrentSpeakerState as it renders.
void SetSpeakerSink(SpeakerSink* sink);
SpeakerSink* CurrentSpeakerSink();
// The host's audio device, told of every change as well, whatever sink a test may have put in
// (a speaker that sleeps wakes on it). It may wait for its device off the timer's tick, but must
// never wait inside one. Not owned; nullptr for none.
void SetSpeakerWatcher(SpeakerSink* watcher);
