// The PC speaker: timer channel 2 makes a square wave at 1193180 / divisor Hz, and bits 0 (gate)
// and 1 (speaker data) of the system control port let it through. ToneOn/ToneOff and the tune
// player program it; the audio (or a recorder in the tests) turns the state into sound.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr long kPitClockHz = 1193180;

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
// Not owned; nullptr for none.
void SetSpeakerSink(SpeakerSink* sink);

// For tests with the manual timer: remembers every change with the timer tick and the manual
// clock at which it came. It allocates, so it is not for the tick thread of the real game.
class RecordingSpeaker : public SpeakerSink {
 public:
  struct Change {
    std::uint32_t tick;  // TimerTicks() when it came
    long long time_ms;   // ManualTimerNowMs() when it came
    SpeakerState state;
  };
  // Becomes the speaker's sink; the previous sink comes back when the recorder goes.
  RecordingSpeaker();
  ~RecordingSpeaker() override;
  RecordingSpeaker(const RecordingSpeaker&) = delete;
  RecordingSpeaker& operator=(const RecordingSpeaker&) = delete;

  void SpeakerChanged(SpeakerState state) override;
  const std::vector<Change>& Changes() const { return changes_; }
  void Clear() { changes_.clear(); }

 private:
  std::vector<Change> changes_;
  SpeakerSink* previous_;
};
