/*
 * Keeps the speaker's divisor and gate, and has each setter store its value before Changed hands
 * the resulting state to the watcher and then the sink, on the caller's thread.
 */
#include "platform/pc_speaker.h"

#include <atomic>

namespace {
// Atomics, so that the audio callback and the timer tick never wait on each other.
std::atomic<std::uint16_t> channel2_divisor{0};
std::atomic<bool> speaker_gate{false};
std::atomic<SpeakerSink*> speaker_sink{nullptr};
std::atomic<SpeakerSink*> speaker_watcher{nullptr};

void Changed() {
  const SpeakerState state = CurrentSpeakerState();
  // Loaded once into a local, so the null test and the call use the same pointer.
  if (SpeakerSink* watcher = speaker_watcher.load(); watcher != nullptr) {
    watcher->SpeakerChanged(state);
  }
  if (SpeakerSink* sink = speaker_sink.load(); sink != nullptr) sink->SpeakerChanged(state);
}
}  // namespace

void ProgramSpeakerChannel(std::uint16_t divisor) {
  channel2_divisor.store(divisor);
  Changed();
}

void SetSpeakerGate(bool on) {
  speaker_gate.store(on);
  Changed();
}

SpeakerState CurrentSpeakerState() {
  return {channel2_divisor.load(), speaker_gate.load()};
}

void ResetSpeaker() {
  // Changed is not called here, so neither listener hears of the reset; both stay registered.
  channel2_divisor = 0;
  speaker_gate = false;
}

void SetSpeakerSink(SpeakerSink* sink) {
  speaker_sink.store(sink);
}

SpeakerSink* CurrentSpeakerSink() {
  return speaker_sink.load();
}

void SetSpeakerWatcher(SpeakerSink* watcher) {
  speaker_watcher.store(watcher);
}
