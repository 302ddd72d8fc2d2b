// The music language that the tunes are written in: characters read one command at a time, notes
// with their lengths in timer ticks, the three sound effects and the tone output. All of it runs
// inside the timer tick, so nothing here waits, allocates or fails.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/pc_timer.h"

// Longest string of a tune that is read; the rest of a longer string is never reached.
inline constexpr int kTuneStringMax = 80;
// The divisor that keeps the speaker switched on but silent (about 33 kHz).
inline constexpr std::uint16_t kSilentDivisor = 36;
// Notes 1 to 84: seven octaves of twelve semitones; 0 is a rest.
inline constexpr int kHighestNote = 84;

// Articulation: the part of each note that sounds.
inline constexpr std::uint8_t kStaccato = 1;
inline constexpr std::uint8_t kNormal = 2;
inline constexpr std::uint8_t kLegato = 3;

// The state of the one tune that plays, shared by the tick handler and the player's operations.
// Every field has the width the tick arithmetic depends on. Value at load: all zero.
struct TuneRecord {
  // Reading.
  std::span<const std::string_view> tune;  // the caller's strings; they outlive the tune
  std::int16_t string_index = 0;           // 0-based index into tune
  std::uint8_t position = 0;               // 1-based; beyond string_length the string is done
  std::uint8_t string_length = 0;          // taken when the string is entered, at most 80
  std::uint8_t octave = 0;                 // 0-6
  std::uint8_t tempo = 0;                  // quarter notes a minute, 1-255
  std::uint8_t articulation = 0;           // kStaccato, kNormal or kLegato
  std::uint8_t default_length = 0;         // 1-64
  std::uint8_t effect = 0;                 // 0-3
  std::uint8_t phase = 0;                  // step counter of the effect
  std::int16_t repeat_count = 0;           // times "R" has been met
  std::int16_t current_note = 0;           // 0-84; 0 for a rest
  bool muted = false;
  bool speaker_ready = false;       // the speaker channel is set up for the tune that plays
  std::int16_t note_ticks = 0;      // ticks left until the next note is due
  std::int16_t sounding_ticks = 0;  // ticks left in which the note sounds
  bool note_read = false;           // a note or rest has been read since the tune started
  // Playing.
  InterruptHandler saved_handler = nullptr;  // the timer handler before the player took the timer
  std::uint8_t chain_countdown = 0;          // ticks left until the saved handler runs again
  bool playing = false;
};

// Owned by the tune player. The main program changes it only with interrupts disabled.
extern TuneRecord TuneState;

// The divisor of the 1193180 Hz timer clock for note k (1-84): equal temperament, note 34 at
// 440 Hz.
extern const std::array<std::uint16_t, kHighestNote> PitchDivisors;
std::uint16_t PitchDivisor(int note);

// The reading position at the start of a tune: first string, position 1, its length taken.
void StartTuneReading();
// Carries out commands until one of them sets up a note or a rest (true: its ticks are set and its
// tone given) or the tune ends (false).
bool ReadNextNote();
// One tick of the current effect inside a note's sounding part.
void EffectStep();
// The tone output, with interrupts already disabled: note k (above 84 counts as 84), 0 (or less)
// for silence; nothing more while muted.
void SetToneLocked(int k);
