// Plays tunes on the manual timer and tells what the speaker did, note by note.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "music/music_string.h"
#include "music/tune_player.h"
#include "platform/pc_speaker.h"
#include "platform/pc_timer.h"

// One note as heard: the note the speaker sounded on its first tick (0 for silence), its length in
// ticks and the ticks on which the speaker sounded.
struct Heard {
  int note;
  int ticks;
  int sounding;
  bool operator==(const Heard&) const = default;
};

// The note whose divisor the speaker holds, 0 when it is silent, -1 for a divisor of no note.
inline int NoteSounding() {
  const SpeakerState state = CurrentSpeakerState();
  if (!state.gate || state.divisor == kSilentDivisor) return 0;
  for (int k = 1; k <= kHighestNote; ++k) {
    if (PitchDivisor(k) == state.divisor) return k;
  }
  return -1;
}

// Timer, speaker and player as at load.
inline void FreshPlayer() {
  UseManualTimer();
  ResetTunePlayer();
  ResetSpeaker();
}

// Runs the tune that plays tick by tick until it ends (or max_ticks), and splits what the speaker
// did at the ticks on which a new note was due.
inline std::vector<Heard> ListenToPlayingTune(int max_ticks = 100000) {
  std::vector<Heard> heard;
  for (int tick = 0; tick < max_ticks && TuneState.playing; ++tick) {
    const bool note_due = TuneState.note_ticks == 1;
    RunTimerTicks(1);
    if (!TuneState.playing) break;
    const int note = NoteSounding();
    if (note_due || heard.empty()) {
      heard.push_back({note, 1, note != 0 ? 1 : 0});
    } else {
      ++heard.back().ticks;
      if (note != 0) ++heard.back().sounding;
    }
  }
  return heard;
}

inline std::vector<Heard> Listen(std::span<const std::string_view> strings) {
  PlayTune(Tune{strings}, 1);
  return ListenToPlayingTune();
}
