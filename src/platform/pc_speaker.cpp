#include "platform/pc_speaker.h"

#include <mutex>

namespace {
std::mutex speaker_mutex;
SpeakerState speaker;
SpeakerSink* speaker_sink = nullptr;

void Changed() {
  if (speaker_sink != nullptr) speaker_sink->SpeakerChanged(speaker);
}
}  // namespace

void ProgramSpeakerChannel(std::uint16_t divisor) {
  std::lock_guard lock(speaker_mutex);
  speaker.divisor = divisor;
  Changed();
}

void SetSpeakerGate(bool on) {
  std::lock_guard lock(speaker_mutex);
  speaker.gate = on;
  Changed();
}

SpeakerState CurrentSpeakerState() {
  std::lock_guard lock(speaker_mutex);
  return speaker;
}

void SetSpeakerSink(SpeakerSink* sink) {
  std::lock_guard lock(speaker_mutex);
  speaker_sink = sink;
}
