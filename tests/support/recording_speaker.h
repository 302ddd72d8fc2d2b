// A sound sink for tests with the manual timer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc_speaker.h"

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
