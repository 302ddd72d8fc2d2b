#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/exit_chain.h"
#include "platform/pc_speaker.h"
#include "play/play_screen.h"
#include "play_fixture.h"
#include "support/key_script.h"

namespace {

// The speaker's changes during a run, with the character of one watched cell at each.
class SpeakerLog : public SpeakerSink {
 public:
  SpeakerLog(int column, int row) : column_(column), row_(row) { SetSpeakerSink(this); }
  ~SpeakerLog() override { SetSpeakerSink(nullptr); }
  SpeakerLog(const SpeakerLog&) = delete;
  SpeakerLog& operator=(const SpeakerLog&) = delete;

  void SpeakerChanged(SpeakerState state) override {
    // The tune player keeps the speaker switched on at an inaudible divisor for its silence
    // (muting sets it up that way), which is no tone.
    state.gate = state.gate && state.divisor > 36;
    if (state.gate && (!last_.gate || state.divisor != last_.divisor)) {
      tones.push_back(state.divisor);
    }
    if (!state.gate && last_.gate) tones.push_back(0);  // a pair's end
    if (state.gate && !last_.gate) cell_at_start.push_back(CellChar(column_, row_));
    if (!state.gate && last_.gate) cell_at_end.push_back(CellChar(column_, row_));
    last_ = state;
  }

  std::vector<std::uint16_t> tones;  // divisors while sounding; 0 where the speaker fell silent
  std::vector<std::uint8_t> cell_at_start;
  std::vector<std::uint8_t> cell_at_end;

 private:
  int column_;
  int row_;
  SpeakerState last_;
};

std::uint16_t Divisor(int hertz) {
  return static_cast<std::uint16_t>(kTimerClockHz / hertz);
}

class PlayLoopTest : public PlayTest {
 protected:
  // Draws the screen as the main loop does and plays the passage with the keys given so far.
  bool Play() {
    DrawPlayScreen();
    WrongCount = 0;
    DrawWrongBox();
    return PlayPassage();
  }
  const std::vector<ScreenShot>& Shots() { return keys().ShotsAtKeys(); }
  // The inside of the wrong-letter box on a shot.
  static std::string Box(const ScreenShot& shot) { return shot.Row(24, 3, 15); }
  static std::string BoxOf(std::initializer_list<char> typed) {
    return BoxOfKeys(std::string_view(typed.begin(), typed.size()));
  }
  static std::string BoxOfKeys(std::string_view typed) {
    std::string inside(13, ' ');
    const int n = static_cast<int>(typed.size());
    int column = 9 - (2 * n - 1) / 2;
    for (char c : typed) {
      inside[static_cast<std::size_t>(column - 3)] = static_cast<char>(Letter(c));
      column += 2;
    }
    return inside;
  }
};

TEST_F(PlayLoopTest, RevealedLetterTakesTheColourOfItsWrongGuesses) {
  struct Case {
    std::int16_t limit;
    std::string_view keys;  // wrong letters (final kaf L where kaf is hidden), then maybe the right
    std::uint8_t colour;
    std::int16_t score;
  };
  const Case cases[] = {
      {5, "F", 15, 5},     {5, "LF", 14, 4},   {5, "LLF", 10, 3}, {5, "LLLF", 9, 2},
      {5, "LLLLF", 12, 1}, {5, "LLLLL", 4, 0},  // filled in: the limit's colour plus one
      {1, "F", 15, 1},     {1, "L", 14, 0},    {3, "TCF", 10, 1}, {3, "TTT", 9, 0},
  };
  for (const Case& c : cases) {
    SelectedGuesses = c.limit;
    Score = 0;
    SetBoard({"AfB"});
    keys().AddKeys(c.keys);
    EXPECT_FALSE(Play()) << c.keys;
    EXPECT_TRUE(keys().ScriptDone()) << c.keys << ": the passage ended at its last key";
    const int column = BoardScreenColumn(2);
    EXPECT_EQ(CellChar(column, 3), Letter('F')) << c.keys;
    EXPECT_EQ(CellAttribute(column, 3), c.colour) << c.keys;
    EXPECT_EQ(MaskedLines[1].Byte1(2), Letter('F'));
    EXPECT_EQ(Score, c.score) << c.keys;
    EXPECT_EQ(MaxScore, c.limit);
    EXPECT_EQ(ScreenRow(24, 24, 29), ScoreLine().substr(0, 6)) << "the last points show";
    // At the last key the box holds the wrong letters typed before it; with a limit of 1 none.
    EXPECT_EQ(Box(Shots().back()), BoxOfKeys(c.keys.substr(0, c.keys.size() - 1))) << c.keys;
  }
}

TEST_F(PlayLoopTest, WrongBoxGrowsWithEachWrongLetter) {
  SelectedGuesses = 5;
  SetBoard({"AfB"});
  keys().AddKeys("TCDTF");  // alef typed twice counts twice
  EXPECT_FALSE(Play());
  const std::string expected[] = {BoxOf({}), BoxOf({'T'}), BoxOf({'T', 'C'}),
                                  BoxOf({'T', 'C', 'D'}), BoxOf({'T', 'C', 'D', 'T'})};
  ASSERT_EQ(Shots().size(), 5U);
  for (std::size_t n = 0; n < 5; ++n) {
    const ScreenShot& shot = Shots()[n];
    EXPECT_EQ(Box(shot), expected[n]) << n;
    const int first = 9 - (2 * static_cast<int>(n) - 1) / 2;
    for (std::size_t i = 1; i <= n; ++i) {
      EXPECT_EQ(shot.Attribute(first + 2 * static_cast<int>(i - 1), 24), GuessColours[i]) << n;
    }
    EXPECT_TRUE(shot.cursor_visible);
    EXPECT_EQ(shot.cursor_column, BoardScreenColumn(2));
    EXPECT_EQ(shot.cursor_row, 3);
    EXPECT_EQ(shot.Char(BoardScreenColumn(2), 3), HiddenMark);
  }
  EXPECT_EQ(Score, 1);
  EXPECT_FALSE(CursorVisible()) << "hidden once the passage is complete";
}

TEST_F(PlayLoopTest, WrongLettersStayWithTheirPositionAcrossMoves) {
  SelectedGuesses = 3;
  SetBoard({"ft"});  // kaf at column 1, alef at column 2, where the cursor starts
  keys().AddKeys("CD");
  AddGameKeys(keys(), {KeyLeft, KeyRight});
  keys().AddKeys("T");  // one guess was left: 3 - 2 points
  keys().AddKeys("F");
  EXPECT_FALSE(Play());
  ASSERT_EQ(Shots().size(), 6U);
  EXPECT_EQ(Box(Shots()[2]), BoxOf({'C', 'D'}));
  EXPECT_EQ(Box(Shots()[3]), BoxOf({})) << "the other letter has none";
  EXPECT_EQ(Shots()[3].cursor_column, BoardScreenColumn(1));
  EXPECT_EQ(Box(Shots()[4]), BoxOf({'C', 'D'})) << "back again";
  EXPECT_EQ(Shots()[4].cursor_column, BoardScreenColumn(2));
  EXPECT_EQ(CellAttribute(BoardScreenColumn(2), 3), GuessColours[3]);
  EXPECT_EQ(Score, 1 + 3);
  EXPECT_EQ(ScreenRow(24, 24, 29), "  66.7");
}

TEST_F(PlayLoopTest, ArrowsThatCannotMoveStillStoreTheWrongLetters) {
  SelectedGuesses = 3;
  SetBoard({"AtB"});
  keys().AddKeys("C");
  AddGameKeys(keys(), {KeyUp, KeyDown, KeyLeft, KeyRight});
  keys().AddKeys("D");  // the second wrong letter: the first was kept
  keys().AddKeys("T");
  EXPECT_FALSE(Play());
  ASSERT_EQ(Shots().size(), 7U);
  for (std::size_t i = 1; i <= 5; ++i) EXPECT_EQ(Box(Shots()[i]), BoxOf({'C'})) << i;
  EXPECT_EQ(Box(Shots()[6]), BoxOf({'C', 'D'}));
  EXPECT_EQ(Score, 1);
}

TEST_F(PlayLoopTest, KeysThatAreNoLetterDoNothing) {
  SetBoard({"AtB"});
  keys().AddKeys("1");
  AddGameKeys(keys(), {KeyEnter, KeyF1});
  keys().AddExtendedKey(kScanDelete);  // a key the game has no code for
  keys().AddKeys("qQw ");
  keys().AddKeys("t");
  EXPECT_FALSE(Play());
  ASSERT_EQ(Shots().size(), 9U);
  for (const ScreenShot& shot : Shots()) EXPECT_EQ(shot.cells, Shots().front().cells);
  EXPECT_EQ(Score, 3) << "still the first try";
}

TEST_F(PlayLoopTest, LatinKeyAndHebrewByteGuessTheSameLetter) {
  struct Case {
    std::uint8_t key;
    std::string_view hidden;
    std::int16_t score;
  };
  const Case cases[] = {
      {'F', "f", 3}, {'f', "f", 3},  {0x8B, "f", 3},  // kaf
      {'F', "l", 0}, {0x8A, "l", 3},                  // final kaf is another letter
      {'L', "l", 3},
  };
  for (const Case& c : cases) {
    SelectedGuesses = 3;
    Score = 0;
    SetBoard({c.hidden});
    keys().AddKey(c.key);
    if (c.score == 0) keys().AddKeys("FF");  // two more wrong: used up
    EXPECT_FALSE(Play());
    EXPECT_EQ(Score, c.score) << int{c.key} << " at " << c.hidden;
    EXPECT_TRUE(keys().ScriptDone());
  }
}

TEST_F(PlayLoopTest, SoundComesFirstThenTheLetter) {
  SoundOn = true;
  SetBoard({"Af"});
  const int column = 21;  // W 2: RightEdge 22, so board column 2 stands at screen column 21
  SpeakerLog log(column, 3);
  keys().AddKeys("TCF");
  const long long before = keys().NowMs();
  EXPECT_FALSE(Play());
  const std::vector<std::uint16_t> expected = {
      Divisor(300),  Divisor(250),  0,  // wrong, no earlier wrong guess
      Divisor(280),  Divisor(230),  0,  // lower with the second
      Divisor(1000), Divisor(1300), 0,
  };
  EXPECT_EQ(log.tones, expected);
  EXPECT_EQ(keys().NowMs() - before, 300) << "about 100 ms a pair";
  EXPECT_EQ(log.cell_at_end, std::vector<std::uint8_t>(3, HiddenMark)) << "letter after sound";
  EXPECT_EQ(CellChar(column, 3), Letter('F'));
}

TEST_F(PlayLoopTest, SilentWhenTheSoundIsOff) {
  struct Case {
    bool sound_on;
    bool press_f9;
  };
  const Case cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SoundOn = c.sound_on;
    Score = 0;
    SetBoard({"Af"});
    SpeakerLog log(1, 1);
    if (c.press_f9) AddGameKey(keys(), KeyF9);
    keys().AddKeys("TF");
    const long long before = keys().NowMs();
    EXPECT_FALSE(Play());
    EXPECT_TRUE(log.tones.empty());
    EXPECT_EQ(keys().NowMs() - before, 0);
    EXPECT_EQ(Score, 2) << "the same play";
    EXPECT_FALSE(SoundOn);
  }
}

TEST_F(PlayLoopTest, BlankCompletionLeavesTheCursorAsTheOnlyMark) {
  SelectedCompletion = AllLettersBlank;
  SetBoard({"tc. f"});
  keys().AddKeys("FCT");
  EXPECT_FALSE(Play());
  ASSERT_EQ(Shots().size(), 3U);
  const ScreenShot& first = Shots().front();
  const int left = BoardScreenColumn(1);
  EXPECT_EQ(first.Row(3, left, left + 4), "  .  ");
  EXPECT_TRUE(first.cursor_visible);
  EXPECT_EQ(first.cursor_column, left + 4);
  EXPECT_EQ(ScreenRow(3, left, left + 4), "\x80\x81. \x8B");
}

TEST_F(PlayLoopTest, EndsAfterExactlyItsHiddenLettersInAnyOrder) {
  SetBoard({"ftc"});
  AddGameKeys(keys(), {KeyLeft, KeyLeft});
  keys().AddKeys("FTC");  // the last reading-order letter first, then back
  keys().AddKeys("T");    // never read
  EXPECT_FALSE(Play());
  EXPECT_EQ(Shots().size(), 5U);
  EXPECT_FALSE(keys().ScriptDone());
  EXPECT_EQ(Score, 9);
  EXPECT_EQ(HiddenLeft, 0);
  EXPECT_EQ(CursorLine, 0);
  EXPECT_EQ(CursorCol, 0);
  EXPECT_EQ(ScreenRow(24, 24, 29), " 100.0");
}

TEST_F(PlayLoopTest, NothingHiddenIsCompleteAtOnce) {
  SetBoard({"ABC", "TC"});
  keys().AddKeys("T");
  EXPECT_FALSE(Play());
  EXPECT_TRUE(Shots().empty()) << "no key awaited";
  EXPECT_EQ(MaxScore, 0);
  EXPECT_EQ(ScreenRow(24, 24, 29), " 100.0");
  EXPECT_EQ(CellChar(23, 23), 0xDA) << "the score frame";
}

TEST_F(PlayLoopTest, LettersOffTheScreenCountAsShownFromTheStart) {
  // 50 columns: columns 1-5 and 46-50 of the board lie off the screen. Of the four hidden
  // letters only two are drawn: column 45 of line 1 (the screen's last column) and line 2's.
  const std::string wide = "t" + std::string(43, 'A') + "cBBBBf";
  SetBoard({wide, "tA" + std::string(10, ' ')});
  keys().AddKeys("C");  // column 45: the first hidden letter in reading order now
  keys().AddKeys("L");  // wrong at line 2's letter, then right
  keys().AddKeys("T");
  EXPECT_FALSE(Play());
  ASSERT_EQ(Shots().size(), 3U) << "no key was asked for a letter off the screen";
  EXPECT_EQ(Shots()[0].cursor_column, 40);
  EXPECT_EQ(Shots()[0].cursor_row, 3);
  EXPECT_EQ(Shots()[1].cursor_row, 5);
  EXPECT_EQ(MaxScore, 6) << "two letters at three guesses";
  EXPECT_EQ(Score, 5);
  EXPECT_EQ(MaskedLines[1].str(), PassageLines[1].str());
  EXPECT_EQ(ScreenRow(24, 24, 29), "  83.3");
  EXPECT_EQ(CellChar(40, 3), 0x81);
  EXPECT_EQ(ScreenRow(4), std::string(40, ' '));
  EXPECT_EQ(ScreenRow(2), std::string(40, ' '));
}

TEST_F(PlayLoopTest, ABoardOfOnlyUndrawnHiddenLettersIsCompleteAtOnce) {
  // 60 columns: columns 1-10 and 51-60 are off the screen, and only they hide letters.
  SetBoard({"tt" + std::string(56, 'A') + "tt"});
  EXPECT_FALSE(Play());
  EXPECT_TRUE(Shots().empty());
  EXPECT_EQ(MaxScore, 0);
  EXPECT_EQ(ScreenRow(24, 24, 29), " 100.0");
}

TEST_F(PlayLoopTest, EscapeOpensTheEndMenu) {
  struct Case {
    std::vector<std::uint8_t> menu_keys;  // after Esc
    bool back_to_menu;
  };
  const Case cases[] = {
      {{KeyUp, KeyEnter}, true},  // item 1
      {{KeyEnter}, false},        // item 2, continue
      {{KeyUp, KeyEsc}, false},   // Esc with item 1 highlighted
  };
  for (const Case& c : cases) {
    Score = 0;
    SetBoard({"AtB"});
    keys().AddKeys("C");
    AddGameKey(keys(), KeyEsc);
    AddGameKeys(keys(), c.menu_keys);
    if (!c.back_to_menu) keys().AddKeys("T");
    const std::size_t first = Shots().size();
    EXPECT_EQ(Play(), c.back_to_menu);
    EXPECT_TRUE(keys().ScriptDone());
    if (!c.back_to_menu) {
      const ScreenShot& after = Shots().back();
      EXPECT_EQ(after.cells, Shots()[first + 1].cells) << "play resumes as it was";
      EXPECT_EQ(Score, 2) << "the wrong letter still counts";
    }
  }
}

TEST_F(PlayLoopTest, EndMenuExitEndsTheProgram) {
  SetBoard({"AtB"});
  AddGameKeys(keys(), {KeyEsc, KeyDown, KeyEnter});
  DrawPlayScreen();
  const int code = RunWithExitChain([] {
    PlayPassage();
    ADD_FAILURE() << "returned";
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(CurrentTextMode(), 3);
  EXPECT_TRUE(keys().ScriptDone());
}

}  // namespace