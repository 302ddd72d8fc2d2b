/*
 * Takes the place of the current speaker sink, logs each change with both clocks, and gives the
 * place back when destroyed.
 */
#include "support/recording_speaker.h"

#include "platform/pc_timer.h"

RecordingSpeaker::RecordingSpeaker() : previous_(CurrentSpeakerSink()) {
  SetSpeakerSink(this);
}

RecordingSpeaker::~RecordingSpeaker() {
  SetSpeakerSink(previous_);
}

void RecordingSpeaker::SpeakerChanged(SpeakerState state) {
  changes_.push_back({TimerTicks(), ManualTimerNowMs(), state});
}
