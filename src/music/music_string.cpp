#include "music/music_string.h"

#include <algorithm>

#include "platform/pc_speaker.h"

TuneRecord TuneState;

// Rounded from 1193180 / (440 * 2^((k - 34) / 12)); the tests check every entry against that.
const std::array<std::uint16_t, kHighestNote> PitchDivisors = {
    18243, 17219, 16252, 15340, 14479, 13666, 12899, 12175, 11492, 10847, 10238, 9664,  //
    9121,  8609,  8126,  7670,  7240,  6833,  6450,  6088,  5746,  5424,  5119,  4832,  //
    4561,  4305,  4063,  3835,  3620,  3417,  3225,  3044,  2873,  2712,  2560,  2416,  //
    2280,  2152,  2032,  1918,  1810,  1708,  1612,  1522,  1437,  1356,  1280,  1208,  //
    1140,  1076,  1016,  959,   905,   854,   806,   761,   718,   678,   640,   604,   //
    570,   538,   508,   479,   452,   427,   403,   380,   359,   339,   320,   302,   //
    285,   269,   254,   240,   226,   214,   202,   190,   180,   169,   160,   151,   //
};

std::uint16_t PitchDivisor(int note) {
  const int k = std::clamp(note, 1, kHighestNote);
  return PitchDivisors[static_cast<std::size_t>(k - 1)];
}

namespace {

// Commands, letters in upper case; a note letter's s is the place of its first occurrence + 1.
constexpr std::string_view kCommands = "CCDDEFFGGAABMNOLPTSRV<>#-+.0123456789";
constexpr int kEndOfTune = -1;

TuneRecord& S() {
  return TuneState;
}

std::uint8_t LengthOf(std::string_view text) {
  return static_cast<std::uint8_t>(std::min<std::size_t>(text.size(), kTuneStringMax));
}

// The next command character, in upper case, without taking it; kEndOfTune at the end.
int Peek() {
  TuneRecord& s = S();
  for (;;) {
    if (s.string_index < 0 || static_cast<std::size_t>(s.string_index) >= s.tune.size()) {
      return kEndOfTune;
    }
    if (s.position > s.string_length) return kEndOfTune;
    char c = s.tune[static_cast<std::size_t>(s.string_index)][s.position - 1u];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == '_') {
      // The last string's "_" ends the tune where it stands, so a later Peek says the same.
      if (static_cast<std::size_t>(s.string_index) + 1 >= s.tune.size()) return kEndOfTune;
      ++s.string_index;
      s.position = 1;
      s.string_length = LengthOf(s.tune[static_cast<std::size_t>(s.string_index)]);
      continue;
    }
    if (kCommands.find(c) == std::string_view::npos) {  // blanks and everything else unknown
      ++s.position;
      continue;
    }
    return c;
  }
}

void Take() {
  ++S().position;
}

bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}

// Digits up to the first non-digit command; the running value is taken mod 256 before each new
// digit, so values up to 999 come out exact.
int ReadNumber() {
  int value = 0;
  for (int c = Peek(); IsDigit(c); c = Peek()) {
    value = (value % 256) * 10 + (c - '0');
    Take();
  }
  return value;
}

std::int16_t Lengthen(std::int16_t ticks) {
  // A long row of dots would overflow the 16-bit count into a negative length; the longest note
  // is held at the largest count instead.
  const int longer = ticks + ticks / 2;
  return static_cast<std::int16_t>(std::min(longer, 32767));
}

// Note and sounding ticks for a length n (1-64 after clipping), then the dots that follow.
void SetDurations(int n) {
  TuneRecord& s = S();
  n = std::clamp(n, 1, 64);
  const int whole = 17486 / s.tempo;
  const int ticks = whole / n;
  int sounding = ticks;
  if (s.articulation == kStaccato) {
    sounding = ticks / 2;
  } else if (s.articulation == kNormal) {
    sounding = ticks * 7 / 8;
  }
  s.note_ticks = static_cast<std::int16_t>(std::max(ticks, 1));
  s.sounding_ticks = static_cast<std::int16_t>(std::max(sounding, 1));
  while (Peek() == '.') {
    Take();
    s.note_ticks = Lengthen(s.note_ticks);
    s.sounding_ticks = Lengthen(s.sounding_ticks);
  }
}

int LengthOrDefault(int n) {
  return n == 0 ? S().default_length : n;
}

void Rest() {
  S().current_note = 0;
  SetToneLocked(0);
}

// A note letter, already peeked; s is its semitone 1-12.
void NoteLetter(int semitone) {
  TuneRecord& s = S();
  Take();
  int note = s.octave * 12 + semitone;
  const int sign = Peek();
  if (sign == '#' || sign == '+') {
    ++note;
    Take();
  } else if (sign == '-') {
    --note;
    Take();
  }
  SetDurations(LengthOrDefault(ReadNumber()));
  if (note == 0) {
    Rest();
    return;
  }
  if (s.effect == 3) {
    const int lowest = std::min({8, static_cast<int>(s.sounding_ticks), note});
    s.phase = static_cast<std::uint8_t>(lowest > 0 ? lowest - 1 : 0);
  }
  SetToneLocked(note);
}

}  // namespace

void StartTuneReading() {
  TuneRecord& s = S();
  s.string_index = 0;
  s.position = 1;
  s.string_length = s.tune.empty() ? 0 : LengthOf(s.tune[0]);
}

bool ReadNextNote() {
  TuneRecord& s = S();
  for (;;) {
    const int c = Peek();
    if (c == kEndOfTune) return false;
    const std::size_t place = kCommands.find(static_cast<char>(c));
    if (place <= 11) {  // A to G
      NoteLetter(static_cast<int>(place) + 1);
      s.note_read = true;
      return true;
    }
    Take();
    switch (c) {
      case 'P':
        s.current_note = 0;
        SetDurations(LengthOrDefault(ReadNumber()));
        SetToneLocked(0);
        s.note_read = true;
        return true;
      case 'N': {
        const int n = ReadNumber();
        if (n == 0) {
          Rest();
        } else {
          SetToneLocked(n);
        }
        SetDurations(s.default_length);
        s.note_read = true;
        return true;
      }
      case 'O':
        if (IsDigit(Peek())) {
          s.octave = static_cast<std::uint8_t>(std::min(ReadNumber() % 256, 6));
        }
        break;
      case '<':
        if (s.octave > 0) --s.octave;
        break;
      case '>':
        if (s.octave < 6) ++s.octave;
        break;
      case 'L': {
        const int n = ReadNumber() % 256;
        if (n >= 1 && n <= 64) s.default_length = static_cast<std::uint8_t>(n);
        break;
      }
      case 'T': {
        const int n = ReadNumber() % 256;
        if (n != 0) s.tempo = static_cast<std::uint8_t>(n);
        break;
      }
      case 'M': {
        const int m = Peek();
        if (m == 'N' || m == 'S' || m == 'L') {
          s.articulation = m == 'N' ? kNormal : (m == 'S' ? kStaccato : kLegato);
          Take();
        }
        break;
      }
      case 'S':
        if (Peek() == 'E') {
          Take();
          const int d = Peek();
          if (d >= '0' && d <= '3') {
            s.effect = static_cast<std::uint8_t>(d - '0');
            s.phase = 1;
            Take();
          }
        }
        break;
      case 'R': {
        const int n = ReadNumber();
        ++s.repeat_count;
        // Without a note since the start, going round again would read the same commands for ever
        // inside one tick: such a tune ends here.
        if (s.repeat_count < n && s.note_read) {
          StartTuneReading();
        } else {
          return false;
        }
        break;
      }
      default:  // V, # + - . and stray digits
        break;
    }
  }
}

void EffectStep() {
  TuneRecord& s = S();
  if (s.current_note == 0) return;
  switch (s.effect) {
    case 1:  // stutter: sound, silence, sound, sound, silence ...
      ++s.phase;
      if (s.phase == 3) {
        s.phase = 0;
        SetToneLocked(0);
      } else {
        SetToneLocked(s.current_note);
      }
      break;
    case 2: {  // trill around the note
      static constexpr std::array<int, 4> kStep = {0, -1, 0, 1};
      const std::int16_t note = s.current_note;
      s.phase = static_cast<std::uint8_t>((s.phase + 1) % 4);
      SetToneLocked(note + kStep[s.phase]);
      s.current_note = note;
      break;
    }
    case 3:  // glide up to the note, one semitone a tick
      if (s.phase > 0) {
        --s.phase;
        SetToneLocked(s.current_note);
      }
      break;
    default:
      break;
  }
}

void SetToneLocked(int k) {
  TuneRecord& s = S();
  if (!s.speaker_ready) {
    ProgramSpeakerChannel(kSilentDivisor);
    SetSpeakerGate(true);
    s.speaker_ready = true;
  }
  k = std::min(k, kHighestNote);
  if (s.muted) return;
  if (k <= 0) {
    ProgramSpeakerChannel(kSilentDivisor);
    return;
  }
  s.current_note = static_cast<std::int16_t>(k);
  // A glide below the lowest note starts on the lowest note.
  if (s.effect == 3) k = std::max(k - s.phase, 1);
  ProgramSpeakerChannel(PitchDivisor(k));
}
