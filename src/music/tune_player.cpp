#include "music/tune_player.h"

#include <array>

#include "music/music_string.h"
#include "platform/exit_chain.h"
#include "platform/pc_speaker.h"
#include "platform/pc_timer.h"

namespace {

// Channel 0 while a tune plays: 72.83 Hz, four times the system clock's rate.
constexpr std::uint16_t kTuneTimerDivisor = 16384;
constexpr std::uint8_t kTicksPerClockTick = 4;

// With interrupts disabled: the system clock's handler back in the vector, at its own rate.
void RestoreTimer() {
  SetTimerVector(TuneState.saved_handler);
  ProgramTimerChannel0(0);
}

void EndTune() {
  RestoreTimer();
  TuneState.playing = false;
  SetToneLocked(0);
}

// The player's timer interrupt: counts down the note, steps the effect, reads the next note when
// one is due, and hands every fourth tick on to the system clock.
void TuneTick() {
  TuneRecord& s = TuneState;
  if (s.playing) {
    bool count_note = true;
    if (s.sounding_ticks > 0) {
      --s.sounding_ticks;
      if (s.sounding_ticks == 0) {
        count_note = false;
        --s.note_ticks;
        if (s.note_ticks == 0) {
          if (!ReadNextNote()) EndTune();
        } else {
          SetToneLocked(0);  // the silent part of the note
        }
      } else if (s.effect != 0 && s.current_note != 0) {
        EffectStep();
      }
    }
    if (count_note) {
      --s.note_ticks;
      if (s.note_ticks == 0 && !ReadNextNote()) EndTune();
    }
  }
  --s.chain_countdown;
  if (s.chain_countdown != 0) {
    AcknowledgeInterrupt();
    return;
  }
  s.chain_countdown = kTicksPerClockTick;
  s.saved_handler();  // acknowledges the interrupt itself
}

void StopTuneLocked() {
  if (!TuneState.playing) return;
  TuneState.playing = false;
  SetToneLocked(0);
  RestoreTimer();
}

void TunePlayerExitStep() {
  StopTune();
  SetSpeakerGate(false);
}

}  // namespace

void InstallTunePlayer() {
  InstallExitStep(TunePlayerExitStep);
}

void PlayTune(const Tune& tune, std::int16_t no_wait) {
  {
    InterruptsDisabled cli;
    TuneRecord& s = TuneState;
    if (!s.playing) {
      s.effect = 0;
      s.saved_handler = GetTimerVector();
      s.chain_countdown = kTicksPerClockTick;
    }
    // At most 32767 strings are reachable through the 16-bit string index.
    s.tune = tune.strings.first(std::min<std::size_t>(tune.strings.size(), 32767));
    StartTuneReading();
    s.note_ticks = 1;
    s.sounding_ticks = 1;
    s.octave = 4;
    s.tempo = 120;
    s.articulation = kNormal;
    s.default_length = 4;
    s.speaker_ready = false;
    s.repeat_count = 0;
    s.note_read = false;
    s.playing = true;
    SetTimerVector(TuneTick);
    ProgramTimerChannel0(kTuneTimerDivisor);
  }
  if (no_wait == 1) return;
  for (;;) {
    {
      InterruptsDisabled cli;
      if (!TuneState.playing) return;
    }
    WaitForTimerTick();
  }
}

// Under one lock, so that a tick on the timer thread never sees playing cleared but the timer not
// yet given back; to a tick this is the same as the three steps one after the other.
void StopTune() {
  InterruptsDisabled cli;
  StopTuneLocked();
}

void PauseTune() {
  InterruptsDisabled cli;
  SetToneLocked(0);
  TuneState.muted = true;
}

void ResumeTune() {
  InterruptsDisabled cli;
  TuneState.muted = false;
}

void SetTone(int k) {
  InterruptsDisabled cli;
  SetToneLocked(k);
}

void ResetTunePlayer() {
  InterruptsDisabled cli;
  StopTuneLocked();
  TuneState = TuneRecord{};
}
