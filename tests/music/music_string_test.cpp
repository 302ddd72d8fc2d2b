/*
 * Checks how tune strings turn into sound, from the pitch table through note lengths to tone
 * effects. Tunes play on the manual timer, so ticks pass only when a test runs them and the
 * results are exact. The note cases go through Listen, which sums up each note as pitch, length
 * and sounding ticks; the effect cases go through TickByTick, which keeps the pitch of each tick
 * because an effect changes it within a note. Both start from FreshPlayer, so no tempo, octave or
 * effect carries over from an earlier case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string_view>
#include <vector>

#include "listen.h"

namespace {

TEST(PitchTable, EveryDivisorIsRoundedFromEqualTemperament) {
  for (int k = 1; k <= kHighestNote; ++k) {
    // Note 34 is the A of 440 Hz and 12 notes make an octave. The divisor is the timer clock over
    // the frequency: 1193180 / 440 = 2711.8, rounded to 2712.
    const double hz = 440.0 * std::pow(2.0, (k - 34) / 12.0);
    EXPECT_EQ(PitchDivisor(k), std::lround(1193180.0 / hz)) << "note " << k;
  }
  EXPECT_EQ(PitchDivisor(1), 18243);
  EXPECT_EQ(PitchDivisor(34), 2712);
  EXPECT_EQ(PitchDivisor(37), 2280);
  EXPECT_EQ(PitchDivisor(49), 1140);
  EXPECT_EQ(PitchDivisor(84), 151);
}

// The strings of one tune and the notes expected from it; an empty heard means that the tune ends
// without a note. Notes count semitones from 1 at the C of octave 0, so octave 4 starts at 4 * 12
// + 1 = 49.
struct Case {
  std::vector<std::string_view> strings;
  std::vector<Heard> heard;
};

// GoogleTest finds this overload by the argument's type and prints the tune strings in place of
// raw bytes when a case fails.
void PrintTo(const Case& c, std::ostream* os) {
  for (const std::string_view text : c.strings) *os << '"' << text << "\" ";
}

class MusicStringTest : public ::testing::TestWithParam<Case> {};

// Numbers wrap at 256 and may contain spaces: "l264" reads as l8, which gives 18 ticks, and "c 1
// 6" as c16, which gives 9. A second string is played only if the first ends in an underscore.
TEST_P(MusicStringTest, PlaysTheNotesWithTheirLengths) {
  FreshPlayer();
  const Case& c = GetParam();
  EXPECT_EQ(Listen(c.strings), c.heard);
  // Listen also stops at its tick limit, so this makes sure that the tune ended by itself.
  EXPECT_FALSE(TuneState.playing);
}

// Tempo 120, normal articulation, octave 4 and quarters unless the tune says otherwise: a quarter
// is 36 ticks of which 31 sound.
INSTANTIATE_TEST_SUITE_P(
    Notes, MusicStringTest,
    ::testing::Values(
        Case{{"c4"}, {{49, 36, 31}}}, Case{{"C4"}, {{49, 36, 31}}}, Case{{"c4."}, {{49, 54, 46}}},
        Case{{"c100"}, {{49, 2, 1}}}, Case{{"c0"}, {{49, 36, 31}}}, Case{{"c1"}, {{49, 145, 126}}},
        Case{{"c #"}, {{50, 36, 31}}}, Case{{"c+"}, {{50, 36, 31}}}, Case{{"c#-"}, {{50, 36, 31}}},
        Case{{"d-"}, {{50, 36, 31}}}, Case{{"o0 c-"}, {{0, 36, 0}}},
        Case{{"o6 b#"}, {{84, 36, 31}}}, Case{{"o9 c"}, {{73, 36, 31}}},
        Case{{"oc"}, {{49, 36, 31}}}, Case{{"o0 < c"}, {{1, 36, 31}}},
        Case{{"o6 > c"}, {{73, 36, 31}}}, Case{{"o3 a"}, {{46, 36, 31}}},
        Case{{"< b > > e"}, {{48, 36, 31}, {65, 36, 31}}},
        // Lengths and tempo, with the mod-256 reading of numbers.
        Case{{"l8 c"}, {{49, 18, 15}}}, Case{{"l0 c"}, {{49, 36, 31}}},
        Case{{"l65 c"}, {{49, 36, 31}}}, Case{{"l264 c"}, {{49, 18, 15}}},
        Case{{"t0 c"}, {{49, 36, 31}}}, Case{{"t256 c"}, {{49, 36, 31}}},
        Case{{"t60 c"}, {{49, 72, 63}}}, Case{{"t316 c"}, {{49, 72, 63}}},
        Case{{"c 1 6"}, {{49, 9, 7}}}, Case{{"t255 c64"}, {{49, 1, 1}}},
        // Articulation.
        Case{{"ms c"}, {{49, 36, 18}}}, Case{{"ml c"}, {{49, 36, 36}}},
        Case{{"ms c.."}, {{49, 81, 40}}}, Case{{"mx c"}, {{49, 36, 31}}},
        Case{{"ms mn c"}, {{49, 36, 31}}},
        // Rests and numbered notes.
        Case{{"p"}, {{0, 36, 0}}}, Case{{"p8."}, {{0, 27, 0}}}, Case{{"n49"}, {{49, 36, 31}}},
        Case{{"n0"}, {{0, 36, 0}}}, Case{{"n100"}, {{84, 36, 31}}},
        Case{{"l2 n37."}, {{37, 108, 94}}},
        // Strings, skipped characters and repeats.
        Case{{"c_", "d"}, {{49, 36, 31}, {51, 36, 31}}}, Case{{"c", "d"}, {{49, 36, 31}}},
        Case{{"]x,v9 c"}, {{49, 36, 31}}},
        Case{{"c r3"}, {{49, 36, 31}, {49, 36, 31}, {49, 36, 31}}},
        Case{{"c r1 d"}, {{49, 36, 31}}}, Case{{"c r0 d"}, {{49, 36, 31}}}, Case{{"r5 c"}, {}},
        Case{{""}, {}}, Case{{}, {}},
        Case{{"                                                                                c"},
             {}},
        Case{{"                                                                               c"},
             {{49, 36, 31}}}));

// The "c" in the second string must never sound, because the empty first string already ends the
// tune.
TEST(MusicString, EmptyFirstStringEndsOnTheFirstTick) {
  FreshPlayer();
  const std::vector<std::string_view> strings = {"", "c"};
  PlayTune(Tune{strings}, 1);
  RunTimerTicks(1);
  EXPECT_FALSE(TuneState.playing);
  // Divisor 0 counts as 65536 on the PC timer, the usual 18.2 ticks a second, so the faster rate
  // of a tune is gone.
  EXPECT_EQ(TimerChannel0Divisor(), 0);
}

// What the speaker sounds on each tick from the one that reads the note.
std::vector<int> TickByTick(std::string_view text, int ticks) {
  FreshPlayer();
  const std::vector<std::string_view> strings = {text};
  PlayTune(Tune{strings}, 1);
  std::vector<int> notes;
  for (int i = 0; i < ticks; ++i) {
    // The tick comes before the reading, so the first entry is the tick on which the note starts.
    RunTimerTicks(1);
    notes.push_back(NoteSounding());
  }
  return notes;
}

// One expected note for each tick, 0 for silence. The length of the list also sets how many ticks
// run, so a long note is checked only at its start.
struct EffectCase {
  std::string_view tune;
  std::vector<int> notes;
};

void PrintTo(const EffectCase& c, std::ostream* os) {
  *os << '"' << c.tune << '"';
}

class EffectTest : public ::testing::TestWithParam<EffectCase> {};

// On note 49, se1 sounds two ticks and rests one, se2 swings between 48 and 50, and se3 climbs
// from 42 a semitone a tick, reaching 49 on the eighth tick and staying there.
TEST_P(EffectTest, ChangesTheToneTickByTick) {
  const EffectCase& c = GetParam();
  EXPECT_EQ(TickByTick(c.tune, static_cast<int>(c.notes.size())), c.notes) << c.tune;
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectTest,
    ::testing::Values(EffectCase{"se1 c2", {49, 49, 0, 49, 49, 0, 49}},
                      EffectCase{"se2 c2", {49, 49, 50, 49, 48, 49, 50}},
                      EffectCase{"se3 c2", {42, 43, 44, 45, 46, 47, 48, 49, 49}},
                      // The glide starts no lower than the sounding part is long, nor below note 1.
                      EffectCase{"se3 ml t60 l64 c", {46, 47, 48, 49}},
                      EffectCase{"se3 o0 c#", {1, 2, 2}}, EffectCase{"se3 n1", {1, 1}},
                      EffectCase{"se3 n5", {4, 5, 5}},
                      // No effect during a rest, and none in the silent part of a note.
                      EffectCase{"se1 p2", {0, 0, 0, 0}},
                      EffectCase{"se2 ms l16 c d", {49, 49, 50, 49, 0, 0, 0, 0, 0, 51}},
                      EffectCase{"se c2", {49, 49, 49}}, EffectCase{"se4 c2", {49, 49, 49}},
                      EffectCase{"se2 se0 c2", {49, 49, 49}}));

}  // namespace
