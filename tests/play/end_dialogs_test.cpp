/*
 * Drives the end menu and the replay question with scripted keys on a headless 40-column screen,
 * then checks what they showed, what they returned and what they left behind. The console keeps a
 * shot of the screen for each key asked for, so a shot tells what was on view while that key was
 * awaited. Shots pile up during a test, which is why the loops note the count first and index from
 * there. The last test also ties the timer to the console's clock, so that scripted pauses move
 * the tune on without real waiting.
 */
#include "play/end_dialogs.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "music/music_string.h"
#include "music/tune_player.h"
#include "platform/exit_chain.h"
#include "platform/pc_speaker.h"
#include "platform/pc_timer.h"
#include "play_fixture.h"
#include "support/key_script.h"

namespace {

class EndDialogTest : public PlayTest {
 protected:
  // A screen in which every cell differs from its neighbours in character and colour, so that
  // any cell a dialogue failed to put back shows.
  static std::array<std::uint8_t, kScreenMemoryBytes> FillScreen() {
    for (int i = 0; i < kScreenMemoryBytes; ++i) {
      // Even offsets hold characters 33 to 232 and odd ones attributes 1 to 127, so no cell starts
      // out blank. Cell 0 is character 33 in colour 1, cell 1 is 34 in 2, and the cell a row below
      // cell 0, 40 cells on, is 73 in 41.
      ScreenMemory[i] =
          static_cast<std::uint8_t>(i % 2 == 0 ? 33 + (i / 2) % 200 : 1 + (i / 2) % 127);
    }
    std::array<std::uint8_t, kScreenMemoryBytes> copy{};
    std::memcpy(copy.data(), ScreenMemory, kScreenMemoryBytes);
    return copy;
  }
  static std::array<std::uint8_t, kScreenMemoryBytes> Screen() {
    std::array<std::uint8_t, kScreenMemoryBytes> now{};
    std::memcpy(now.data(), ScreenMemory, kScreenMemoryBytes);
    return now;
  }
  void AddKeys(const std::vector<std::uint8_t>& script) { AddGameKeys(keys(), script); }
  // The item highlighted on a shot: the row whose 16 inner cells have the highlight, or 0.
  static int Highlighted(const ScreenShot& shot) {
    // Turns to -1 at a second highlighted row and stays there, so two bars at once never pass for
    // a valid item.
    int found = 0;
    for (int item = 1; item <= 3; ++item) {
      bool all = true;
      for (int c = 13; c <= 28; ++c) all = all && shot.Attribute(c, item + 13) == 0x78;
      if (all) found = found == 0 ? item : -1;
    }
    return found;
  }
};

TEST_F(EndDialogTest, EndMenuShowsItsThreeItemsInABox) {
  ClearScreen();
  keys().AddKey(KeyEsc);
  EXPECT_FALSE(EndMenu());
  const ScreenShot& shot = keys().ShotsAtKeys().at(0);
  EXPECT_EQ(shot.Char(12, 13), 0xDA);
  EXPECT_EQ(shot.Char(29, 17), 0xD9);
  EXPECT_EQ(ReadingUtf8(shot.Row(14, 14, 27)), "  חזרה לתפריט ");
  EXPECT_EQ(ReadingUtf8(shot.Row(15, 14, 27)), "     המשך     ");
  EXPECT_EQ(ReadingUtf8(shot.Row(16, 14, 27)), "יציאה מן המשחק");
  // Screen memory runs left to right, so the last letter, qof (0x97), comes first and the opening
  // yod (0x89) last.
  EXPECT_EQ(shot.Row(16, 14, 27), "\x97\x87\x99\x8E\x84 \x8F\x8E \x84\x80\x89\x96\x89") << "stored";
  EXPECT_EQ(shot.Attribute(14, 14), 0x0F);
  EXPECT_EQ(Highlighted(shot), 2) << "continue is selected first";
}

TEST_F(EndDialogTest, EndMenuMovesWrapsAndChooses) {
  struct Case {
    std::vector<std::uint8_t> keys;
    std::vector<int> highlighted;  // at each key
    bool result;
  };
  // A shot is taken before its key acts, so each list starts with 2 and the last key shows only in
  // the result: Up, Enter gives 2, 1 and true.
  const Case cases[] = {
      {{KeyEnter}, {2}, false},
      {{KeyUp, KeyEnter}, {2, 1}, true},
      {{KeyUp, KeyUp, KeyEsc}, {2, 1, 3}, false},  // wraps from item 1 to item 3 ...
      {{KeyDown, KeyDown, KeyDown, KeyUp, KeyEnter}, {2, 3, 1, 2, 1}, true},  // ... and 3 to 1
      {{KeyUp, KeyEsc}, {2, 1}, false},  // Esc leaves whatever is selected
      {{'x', KeyF9, '1', KeyUp, KeyEnter}, {2, 2, 2, 2, 1}, true},  // other keys only repeat
  };
  for (const Case& c : cases) {
    const auto before = FillScreen();
    const std::size_t first = keys().ShotsAtKeys().size();
    AddKeys(c.keys);
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    EXPECT_EQ(EndMenu(), c.result);
    // Fatal on a mismatch, because the loop below indexes the shots by the expected count.
    ASSERT_EQ(keys().ShotsAtKeys().size() - first, c.highlighted.size());
    for (std::size_t i = 0; i < c.highlighted.size(); ++i) {
      EXPECT_EQ(Highlighted(keys().ShotsAtKeys()[first + i]), c.highlighted[i]) << i;
    }
    EXPECT_EQ(Screen(), before) << "every cell as it was";
  }
}

TEST_F(EndDialogTest, EndMenuExitEndsAtOnceIn80Columns) {
  FillScreen();
  // Down goes from item 2 to item 3, the exit. The F must stay unread: a confirming question would
  // take it and add a third shot.
  AddKeys({KeyDown, KeyEnter, 'F'});
  // Yields the exit code once the program ends inside the menu; the failure line runs only if
  // EndMenu returns.
  const int code = RunWithExitChain([] {
    EndMenu();
    ADD_FAILURE() << "returned";
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(CurrentTextMode(), 3);
  EXPECT_EQ(ScreenColumns(), 80);
  EXPECT_EQ(CellChar(1, 1), ' ');
  EXPECT_EQ(keys().ShotsAtKeys().size(), 2U) << "no further question";
}

TEST_F(EndDialogTest, ReplayQuestionWaitsForYesOrNo) {
  struct Case {
    std::vector<std::uint8_t> keys;
    bool result;
  };
  const Case cases[] = {
      {{'F'}, true},
      {{'k'}, false},
      {{KeyYes}, true},  // the Hebrew letter itself
      {{KeyNo}, false},
      {{KeyEsc, KeyEnter, 'x', KeyUp, '1', 'F'}, true},  // everything else is passed over
      {{KeyEsc, KeyEsc, 'K'}, false},
  };
  for (const Case& c : cases) {
    const auto before = FillScreen();
    const std::size_t first = keys().ShotsAtKeys().size();
    AddKeys(c.keys);
    EXPECT_EQ(AskReplay(), c.result);
    // One shot per scripted key: a passed-over key is read and another awaited, and nothing is
    // read after the answer.
    EXPECT_EQ(keys().ShotsAtKeys().size() - first, c.keys.size());
    EXPECT_TRUE(keys().ScriptDone());
    const ScreenShot& shot = keys().ShotsAtKeys()[first];
    EXPECT_EQ(shot.Char(1, 23), 0xDA);
    EXPECT_EQ(shot.Char(17, 25), 0xD9);
    EXPECT_EQ(ReadingUtf8(shot.Row(24, 2, 16)), "לשחק שוב? (כ\\ל)");
    // Brackets are stored as they look on the screen, so the row begins with the "(" that closes
    // the question for a right-to-left reader.
    EXPECT_EQ(shot.Row(24, 2, 16), "(\x8C\\\x8B) ?\x81\x85\x99 \x97\x87\x99\x8C") << "stored";
    EXPECT_EQ(shot.Attribute(2, 24), 0x0F);
    EXPECT_EQ(Screen(), before) << "every cell as it was";
  }
}

// The speaker carries a tone; the tune player keeps it open on an inaudible divisor between notes.
bool Audible(SpeakerState state) {
  return state.gate && state.divisor != kSilentDivisor;
}

// The times at which the speaker starts to sound.
class SoundTimes : public SpeakerSink {
 public:
  // The sink is a bare pointer to this object, so it is set just for the object's lifetime, and
  // copying is ruled out.
  SoundTimes() { SetSpeakerSink(this); }
  ~SoundTimes() override { SetSpeakerSink(nullptr); }
  SoundTimes(const SoundTimes&) = delete;
  SoundTimes& operator=(const SoundTimes&) = delete;
  void SpeakerChanged(SpeakerState state) override {
    // Only a change from silence to tone counts; one tone running straight into the next adds no
    // entry.
    if (Audible(state) && !audible_) starts.push_back(ManualTimerNowMs());
    audible_ = Audible(state);
  }
  std::vector<long long> starts;

 private:
  bool audible_ = false;
};

TEST_F(EndDialogTest, ReplayTunePlaysWhileTheQuestionWaits) {
  struct Case {
    bool sound_on;
    bool f9_after_a_second;
    bool heard_in_first_second;
    bool heard_in_second_second;
  };
  const Case cases[] = {
      {true, false, true, true},
      {false, false, false, false},  // muted by the last key of play
      {false, true, false, true},    // F9 makes it audible from then on
      {true, true, true, false},
  };
  for (const Case& c : cases) {
    UseManualTimer();
    ResetTunePlayer();
    keys().SetTimeListener(AdvanceManualTimerTo);
    SoundOn = c.sound_on;
    if (!SoundOn) PauseTune();
    const long long start = keys().NowMs();
    AdvanceManualTimerTo(start);  // the timer's clock follows the console's
    // The question stays open for 2000 ms: a second, perhaps F9, another second, then K for no.
    keys().AddPause(1000);
    if (c.f9_after_a_second) AddGameKey(keys(), KeyF9);
    keys().AddPause(1000);
    keys().AddKeys("K");
    SoundTimes sound;
    EXPECT_FALSE(AskReplay());
    bool first = false;
    bool second = false;
    for (long long t : sound.starts) {
      // Both bounds leave out 1000 ms itself, the moment F9 is pressed, so a start at that instant
      // counts for neither second.
      if (t - start < 1000) first = true;
      if (t - start > 1000 && t - start < 2000) second = true;
    }
    EXPECT_EQ(first, c.heard_in_first_second) << c.sound_on << c.f9_after_a_second;
    EXPECT_EQ(second, c.heard_in_second_second) << c.sound_on << c.f9_after_a_second;
    EXPECT_FALSE(Audible(CurrentSpeakerState())) << "stopped before it returns";
    EXPECT_EQ(TimerChannel0Divisor(), 0) << "the timer is given back";
    keys().SetTimeListener(nullptr);
  }
  // Timer and tune player are global and outlive the fixture, so the last case's state is cleared
  // for the tests that follow.
  UseManualTimer();
  ResetTunePlayer();
}

}  // namespace
