#include <gtest/gtest.h>

#include <numeric>
#include <string_view>
#include <vector>

#include "listen.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "support/recording_speaker.h"

namespace {

int TotalTicks(std::span<const Heard> heard) {
  return std::accumulate(heard.begin(), heard.end(), 0,
                         [](int sum, const Heard& h) { return sum + h.ticks; });
}

// One pass of either game tune: 26 staccato notes at tempo 255 in octaves 3 and 4.
const std::vector<Heard> kOnePass = {
    {37, 8, 4},  {41, 17, 8}, {44, 8, 4},   {49, 22, 11}, {49, 17, 8},  {49, 22, 11}, {37, 8, 4},
    {41, 17, 8}, {44, 8, 4},  {49, 22, 11}, {49, 17, 8},  {49, 22, 11}, {37, 8, 4},   {41, 17, 8},
    {44, 8, 4},  {49, 17, 8}, {49, 8, 4},   {48, 17, 8},  {49, 8, 4},   {44, 17, 8},  {44, 8, 4},
    {41, 17, 8}, {37, 8, 4},  {41, 17, 8},  {39, 22, 11}, {37, 68, 34}};

TEST(GameTunes, HelpTunePlaysOnePassOf428Ticks) {
  FreshPlayer();
  PlayTune(HelpTune, 1);
  const std::vector<Heard> heard = ListenToPlayingTune();
  EXPECT_EQ(heard, kOnePass);
  EXPECT_EQ(TotalTicks(heard), 428);
  EXPECT_EQ(TimerTicks(), 429u);  // the tick after the last note ends the tune
  EXPECT_FALSE(TuneState.playing);
  EXPECT_EQ(TimerChannel0Divisor(), 0);
  EXPECT_EQ(GetTimerVector(), &SystemClockTick);
}

TEST(GameTunes, ReplayTunePlays100PassesOf429Ticks) {
  FreshPlayer();
  PlayTune(ReplayTune, 1);
  const std::vector<Heard> heard = ListenToPlayingTune();
  std::vector<Heard> pass = kOnePass;
  pass.push_back({0, 1, 0});  // p100: a one-tick rest
  ASSERT_EQ(heard.size(), 100 * pass.size());
  for (std::size_t p = 0; p < 100; ++p) {
    const std::span<const Heard> one(heard.data() + p * pass.size(), pass.size());
    ASSERT_TRUE(std::equal(one.begin(), one.end(), pass.begin())) << "pass " << p + 1;
  }
  EXPECT_EQ(TotalTicks(heard), 42900);
  EXPECT_FALSE(TuneState.playing);
  EXPECT_EQ(TimerChannel0Divisor(), 0);
  EXPECT_EQ(GetTimerVector(), &SystemClockTick);
}

TEST(TunePlayer, TakesTheTimerAndChainsEveryFourthTickToTheSystemClock) {
  FreshPlayer();
  EXPECT_EQ(TimerChannel0Divisor(), 0);
  PlayTune(ReplayTune, 1);
  EXPECT_EQ(TimerChannel0Divisor(), 16384);
  EXPECT_NE(GetTimerVector(), &SystemClockTick);
  RunTimerTicks(4003);
  EXPECT_EQ(SystemClockTicks(), 1000u);
  EXPECT_EQ(AcknowledgedInterrupts(), 4003u);  // every tick exactly once
}

TEST(TunePlayer, SystemClockKeeps18Point2HzDuringATune) {
  struct Case {
    bool tune;
    long long ms;
    std::uint32_t clock_ticks;  // 18.2065 a second
    std::uint32_t timer_ticks;
  };
  for (const Case& c :
       {Case{false, 10000, 182, 182}, Case{true, 10000, 182, 728}, Case{true, 60000, 1092, 4369}}) {
    FreshPlayer();
    if (c.tune) PlayTune(ReplayTune, 1);
    AdvanceManualTimerTo(c.ms);
    EXPECT_EQ(SystemClockTicks(), c.clock_ticks) << c.ms;
    EXPECT_EQ(TimerTicks(), c.timer_ticks) << c.ms;
    EXPECT_EQ(TuneState.playing, c.tune);
  }
}

TEST(TunePlayer, MutedTuneIsTimedSilentlyAndSoundsFromItsNextNoteAfterResume) {
  FreshPlayer();
  PauseTune();
  const std::vector<std::string_view> first = {"c"};
  const std::vector<std::string_view> second = {"ml c4 d4 e4"};
  PlayTune(Tune{first}, 1);
  PlayTune(Tune{second}, 1);  // muting holds across PlayTune
  std::vector<int> notes;
  for (int tick = 1; tick <= 80; ++tick) {
    if (tick == 40) ResumeTune();
    RunTimerTicks(1);
    notes.push_back(NoteSounding());
  }
  // c4 is read on tick 1 and d4 on tick 37, silently; resumed on tick 40, the sound comes back
  // with e4 on tick 73.
  EXPECT_EQ(std::count(notes.begin(), notes.begin() + 72, 0), 72);
  EXPECT_EQ(notes[72], 53);
  EXPECT_EQ(TuneState.current_note, 53);
  EXPECT_TRUE(CurrentSpeakerState().gate);  // set up while muted, silent at divisor 36
}

TEST(TunePlayer, PauseSilencesANoteAtOnce) {
  FreshPlayer();
  const std::vector<std::string_view> strings = {"ml c1"};
  PlayTune(Tune{strings}, 1);
  RunTimerTicks(3);
  EXPECT_EQ(NoteSounding(), 49);
  PauseTune();
  EXPECT_EQ(NoteSounding(), 0);
  RunTimerTicks(3);
  ResumeTune();
  RunTimerTicks(3);
  EXPECT_EQ(NoteSounding(), 0);  // legato: no tone change until the tune's end
  EXPECT_FALSE(TuneState.muted);
}

TEST(TunePlayer, PlayTuneWhilePlayingRestartsWithStartValuesButKeepsTheEffect) {
  FreshPlayer();
  const std::vector<std::string_view> first = {"se2 t255 ms o2 l16 c c c c c c"};
  const std::vector<std::string_view> second = {"c4"};
  PlayTune(Tune{first}, 1);
  RunTimerTicks(3);
  EXPECT_EQ(TuneState.tempo, 255);
  PlayTune(Tune{second}, 1);
  EXPECT_EQ(TimerChannel0Divisor(), 16384);
  RunTimerTicks(1);
  EXPECT_EQ(TuneState.tempo, 120);
  EXPECT_EQ(TuneState.octave, 4);
  EXPECT_EQ(TuneState.articulation, kNormal);
  EXPECT_EQ(TuneState.note_ticks, 36);
  EXPECT_EQ(TuneState.sounding_ticks, 31);
  EXPECT_EQ(TuneState.effect, 2);  // so c4 trills on from the phase the first tune left
  RunTimerTicks(1);
  EXPECT_EQ(NoteSounding(), 50);
  RunTimerTicks(40);
  EXPECT_FALSE(TuneState.playing);
  // The handler saved by the first tune comes back, not the player's own.
  EXPECT_EQ(GetTimerVector(), &SystemClockTick);
  EXPECT_EQ(TimerChannel0Divisor(), 0);
  // A tune started when none plays begins without effect.
  PlayTune(Tune{second}, 1);
  RunTimerTicks(3);
  EXPECT_EQ(TuneState.effect, 0);
  EXPECT_EQ(NoteSounding(), 49);
}

TEST(TunePlayer, StopTuneSilencesAndGivesTheTimerBackOnce) {
  FreshPlayer();
  PlayTune(ReplayTune, 1);
  RunTimerTicks(2);
  EXPECT_EQ(NoteSounding(), 37);
  StopTune();
  EXPECT_FALSE(TuneState.playing);
  EXPECT_EQ(NoteSounding(), 0);
  EXPECT_EQ(TimerChannel0Divisor(), 0);
  EXPECT_EQ(GetTimerVector(), &SystemClockTick);
  RecordingSpeaker speaker;
  StopTune();
  ResumeTune();
  RunTimerTicks(10);
  EXPECT_TRUE(speaker.Changes().empty());
  EXPECT_EQ(SystemClockTicks(), 10u);  // the timer runs on its own handler again
}

TEST(TunePlayer, PlayTuneThatWaitsReturnsWhenTheTuneHasEnded) {
  FreshPlayer();
  const std::vector<std::string_view> strings = {"c4"};
  PlayTune(Tune{strings}, 0);
  EXPECT_FALSE(TuneState.playing);
  EXPECT_EQ(TimerTicks(), 37u);
}

TEST(TunePlayer, RecordsEachToneChangeAtItsTick) {
  FreshPlayer();
  const std::vector<std::string_view> strings = {"ms c8 p8"};
  RecordingSpeaker speaker;
  PlayTune(Tune{strings}, 1);
  RunTimerTicks(40);
  const std::vector<RecordingSpeaker::Change> expected = {
      {1, 13, {kSilentDivisor, false}},  // the speaker is set up silent, then switched on
      {1, 13, {kSilentDivisor, true}},   {1, 13, {1140, true}},
      {10, 137, {kSilentDivisor, true}},  // 9 of the 18 ticks sound
      {19, 260, {kSilentDivisor, true}},  // the rest, and the start of its silent part
      {28, 384, {kSilentDivisor, true}}, {37, 508, {kSilentDivisor, true}},  // the end
  };
  ASSERT_EQ(speaker.Changes().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(speaker.Changes()[i].tick, expected[i].tick) << i;
    EXPECT_EQ(speaker.Changes()[i].time_ms, expected[i].time_ms) << i;
    EXPECT_EQ(speaker.Changes()[i].state, expected[i].state) << i;
  }
}

struct ExitCase {
  bool tune;
  bool muted;
};

TEST(TunePlayer, ExitStepLeavesTheTimerAt18HzAndTheSpeakerOff) {
  for (const ExitCase c : {ExitCase{false, false}, ExitCase{true, false}, ExitCase{true, true}}) {
    FreshPlayer();
    InstallTunePlayer();
    if (c.muted) PauseTune();
    if (c.tune) {
      PlayTune(ReplayTune, 1);
      RunTimerTicks(5);
    }
    if (!c.tune) ToneOn(440);  // a guess sound left on
    RunExitChain();
    EXPECT_FALSE(TuneState.playing);
    EXPECT_FALSE(CurrentSpeakerState().gate) << c.tune << c.muted;
    EXPECT_EQ(TimerChannel0Divisor(), 0);
    EXPECT_EQ(GetTimerVector(), &SystemClockTick);
  }
}

}  // namespace
