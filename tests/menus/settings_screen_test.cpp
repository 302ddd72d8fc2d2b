/*
 * Runs the settings screen on scripted keys and checks what it draws, how its keys behave and
 * which choices it leaves selected. All keys are queued before RunSettingsScreen, which returns on
 * an accepted start or a confirmed Esc; the tests then look at shots taken as each key was read,
 * so shot n, counted from 0, shows the effect of the keys before key n. The four lines have their
 * text on rows 7, 11, 15 and 19, and FramedRow gives the row above the current one. Tests with a
 * case table reset the shared state and load the stories again for each case.
 */
#include "menus/settings_screen.h"

#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "platform/cp862.h"
#include "ui/visual_order.h"

namespace {

std::string Screen(std::string_view utf8_left_to_right) {
  // Text that has no CP862 form becomes "?", so a mistyped expectation fails its comparison
  // instead of throwing.
  return Cp862FromUtf8(utf8_left_to_right).value_or("?");
}

class SettingsScreenTest : public MenuTest {
 protected:
  SettingsScreenTest() {
    // Both topics have a second passage, so a passage number of 2 stays in range when the topic
    // changes.
    LoadStories({{"Animals", {"Cat", "Dog", "Fish"}}, {"Sea", {"Waves", "Ships"}}});
  }
  // Ends the run the way a pupil leaves: Esc and yes.
  void Leave() {
    Esc();
    Yes();
  }
};

TEST_F(SettingsScreenTest, OpensWithTitleLinesAndHints) {
  struct Case {
    bool teacher_file;
    int guesses;
    const char* hints;  // left to right as the screen shows them
    // The hints are centred in 80 columns: 74 characters from column 4 leave 3 blank on either
    // side, and 56 from column 13 leave 12.
    int hints_column;
  };
  const Case cases[] = {
      {false, 1, "האיצי - eSc    קחשמ תלחתה - ה    הריחב - <─┘    ףיעס רובע - ↑↓   רבסה - F1", 4},
      {true, 0, "האיצי - eSc    הריחב - <─┘    ףיעס רובע - ↑↓   רבסה - F1", 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.teacher_file);
    ResetRooms();
    LoadStories({{"Animals", {"Cat", "Dog", "Fish"}}, {"Sea", {"Waves", "Ships"}}});
    HeadlessScreen screen;
    TeacherFilePresent = c.teacher_file;
    // The arguments are topic, passage, completion and guesses, counted from 1, with 0 for a
    // choice not made; 2, 1 picks "Sea" and "Waves".
    SelectAll(2, 1, 1, c.guesses);
    // Without the pause the keys would arrive while the screen opens and be thrown away.
    screen.console().AddPause(1000);
    screen.console().AddKey(27);
    screen.console().AddKey('f');
    RunSettingsScreen();
    // The shot at the first key, Esc, shows the freshly opened screen before the quit question
    // covers it.
    const ScreenShot& open = screen.console().ShotsAtKeys().at(0);

    EXPECT_EQ(Utf8FromCp862(open.Row(1, 29, 50)), "╔════════════════════╗");
    EXPECT_EQ(open.Row(2, 33, 47), "   \"Zimrona\"   ");
    EXPECT_EQ(Utf8FromCp862(open.Row(3, 29, 50)), "╚════════════════════╝");
    EXPECT_EQ(open.Attribute(29, 1), 0x60);
    EXPECT_EQ(open.Attribute(40, 2), 0x60);

    EXPECT_EQ(FramedRow(open), 6);
    EXPECT_EQ(open.Attribute(10, 6), 0x0E);  // the frame of the current line is yellow
    // The current line's frame stands at columns 10 and 70; the line lies between.
    EXPECT_EQ(open.Row(7, 11, 69), InfoLineText(Heb("הנושא"), "Sea").substr(10, 59));
    EXPECT_EQ(open.Row(11), InfoLineText(Heb("שם הקטע"), "Waves"));
    EXPECT_EQ(open.Row(15),
              InfoLineText(Heb("סוג ההשלמה"), Screen(".▬ז ▬וסמ ▬מלשהב ▬חשל ▬יינועמ")));
    // Guesses not chosen yet show as two underscores, not as the number 0.
    EXPECT_EQ(open.Row(19), InfoLineText(Heb("מספר הניחושים בכל אות"),
                                         c.guesses == 0 ? "__" : std::to_string(c.guesses)));
    EXPECT_EQ(open.Attribute(52, 7), 0x0F);  // the value in white
    EXPECT_EQ(open.Attribute(53, 7), 0x0E);  // the colon and the label in yellow
    EXPECT_EQ(open.Attribute(59, 7), 0x0E);

    const std::string hints = Screen(c.hints);
    // CP862 has one byte for each character, so the converted size is also the width in columns;
    // the UTF-8 size would be too large.
    EXPECT_EQ(open.Row(25, c.hints_column, c.hints_column + static_cast<int>(hints.size()) - 1),
              hints);
    EXPECT_EQ(open.Char(79, 25), c.teacher_file ? '!' : ' ');
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(open.Attribute(col, 25), 0x60) << col;
    EXPECT_FALSE(open.cursor_visible);
    EXPECT_EQ(LastKey, KeyEsc);
  }
}

TEST_F(SettingsScreenTest, ArrowsMoveAndWrapBetweenTheLines) {
  struct Case {
    const char* name;
    int topic;
    std::vector<bool> downs;      // true Down, false Up
    std::vector<int> frame_rows;  // the framed row before each arrow, then before the Esc
  };
  const Case cases[] = {
      {"all lines", 1, {true, true, true, true, false}, {6, 10, 14, 18, 6, 18}},
      {"up from the topic line", 1, {false, false}, {6, 18, 14}},
      {"no topic: the passage line is passed over",
       0,
       {true, false, false, true},
       {6, 14, 6, 18, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRooms();
    LoadStories({{"Animals", {"Cat", "Dog", "Fish"}}});
    HeadlessScreen screen;
    // The topic number doubles as the passage number, so topic 0 leaves both unmade. Down from row
    // 6 then lands on 14 instead of 10, and Up from 14 returns to 6.
    SelectAll(c.topic, c.topic, 1, 1);
    screen.console().AddPause(1000);
    for (bool down : c.downs) AddGameKey(screen.console(), down ? KeyDown : KeyUp);
    AddGameKeys(screen.console(), {KeyEsc, 'f'});
    RunSettingsScreen();
    const auto& shots = screen.console().ShotsAtKeys();
    // One shot for each arrow, one for Esc and one for the answer 'f'. The last shows the quit
    // question, so it has no entry in frame_rows.
    ASSERT_EQ(shots.size(), c.frame_rows.size() + 1);
    for (std::size_t i = 0; i < c.frame_rows.size(); ++i) {
      EXPECT_EQ(FramedRow(shots[i]), c.frame_rows[i]) << "before key " << i;
    }
  }
}

// Keys queued before Later() arrive during the opening. Down and Start must have no effect, while
// F9 must still switch the sound off.
TEST_F(SettingsScreenTest, KeysTypedWhileItOpensAreThrownAway) {
  SelectAll(1, 1, 1, 1);
  SoundOn = true;
  Down();
  Start();
  AddGameKey(keys(), KeyF9);  // the sound key still counts
  Later();
  Leave();
  RunSettingsScreen();
  EXPECT_EQ(LastKey, KeyEsc);
  EXPECT_FALSE(SoundOn);
  // Discarded keys take a shot too, so Down, Start and F9 are shots 0 to 2 and Esc is shot 3. The
  // frame still on row 6 shows that Down did nothing.
  EXPECT_EQ(FramedRow(Shot(3)), 6);
}

TEST_F(SettingsScreenTest, StartRefusedBlinksTheUnmadeLinesUntilTheNextKey) {
  SelectAll(1, 0, 0, 2);
  Later();
  Start();
  Down();  // stops the blinking, then moves as usual
  Leave();
  RunSettingsScreen();
  // Taken as Down is read, after the refused start. Passage and completion were 0, so rows 11 and
  // 15 blink; topic and guesses were set, so rows 7 and 19 do not.
  const ScreenShot& blinking = Shot(1);
  EXPECT_FALSE(RowBlinks(blinking, 7));
  EXPECT_TRUE(RowBlinks(blinking, 11));
  EXPECT_TRUE(RowBlinks(blinking, 15));
  EXPECT_FALSE(RowBlinks(blinking, 19));
  const ScreenShot& after = Shot(2);
  for (int row : {7, 11, 15, 19}) EXPECT_FALSE(RowBlinks(after, row)) << row;
  // The key that ends the blinking is not swallowed: Down also moves the frame from row 6 to row
  // 10.
  EXPECT_EQ(FramedRow(after), 10);
  EXPECT_EQ(LastKey, KeyEsc);
}

// Start inside an open list or strip first takes over the entry under the cursor. In the guesses
// strip, three Downs reach the line, Enter opens the strip and two Lefts go from 1 to 3, so the
// game starts with 3 guesses.
TEST_F(SettingsScreenTest, StartFromEveryLineListAndStrip) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    int passage, completion, guesses;
  };
  const std::uint8_t down = KeyDown, left = KeyLeft, enter = KeyEnter;
  const Case cases[] = {
      {"topic line", {'v'}, 1, 1, 1},
      {"guesses line", {down, down, down, 'v'}, 1, 1, 1},
      {"topic list, same topic", {enter, 'v'}, 1, 1, 1},
      {"passage list", {down, enter, down, 'v'}, 2, 1, 1},
      {"completion list", {down, down, enter, down, down, 'v'}, 1, 3, 1},
      {"guesses strip", {down, down, down, enter, left, left, 'v'}, 1, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRooms();
    LoadStories({{"Animals", {"Cat", "Dog", "Fish"}}});
    HeadlessScreen screen;
    SelectAll(1, 1, 1, 1);
    screen.console().AddPause(1000);
    AddGameKeys(screen.console(), c.keys);
    RunSettingsScreen();
    // A start accepted too early would leave keys unread in the script.
    EXPECT_TRUE(screen.console().ScriptDone());
    EXPECT_EQ(LastKey, KeyStart);
    EXPECT_EQ(SelectedTopic, 1);
    EXPECT_EQ(SelectedPassage, c.passage);
    EXPECT_EQ(SelectedCompletion, c.completion);
    EXPECT_EQ(SelectedGuesses, c.guesses);
  }
}

TEST_F(SettingsScreenTest, StartInTheTopicListOnANewTopicIsRefused) {
  SelectAll(1, 2, 1, 1);
  Later();
  Enter();
  Down();
  Start();  // the list closes on topic 2, which clears the passage
  Down();
  Leave();
  RunSettingsScreen();
  EXPECT_EQ(SelectedTopic, 2);
  // Passage 2 exists in "Sea" as well, so the 0 comes from the change of topic and not from a
  // number out of range.
  EXPECT_EQ(SelectedPassage, 0);
  // Enter, Down and Start are shots 0 to 2, so shot 3 shows the screen after the refusal, and shot
  // 4 the move made by the second Down.
  const ScreenShot& blinking = Shot(3);
  EXPECT_TRUE(RowBlinks(blinking, 11));
  EXPECT_FALSE(RowBlinks(blinking, 7));
  EXPECT_EQ(blinking.Row(11), InfoLineText(Heb("שם הקטע"), FillerTitle));
  EXPECT_EQ(FramedRow(Shot(4)), 10);
  EXPECT_EQ(LastKey, KeyEsc);
}

TEST_F(SettingsScreenTest, EscAsksAndNoKeepsTheScreenAndTheLine) {
  SelectAll(1, 1, 1, 1);
  Later();
  Down();
  Esc();
  No();
  Esc();
  Esc();  // Esc answers no as well
  Esc();
  Yes();
  RunSettingsScreen();
  EXPECT_EQ(LastKey, KeyEsc);
  EXPECT_TRUE(keys().ScriptDone());
  // Down is shot 0 and the first Esc shot 1, so shot 2 shows the question. Shots 3 and 5 follow
  // the answers K and Esc, and both must match shot 1 in every cell.
  const ScreenShot& asked = Shot(2);
  EXPECT_EQ(ReadingUtf8(asked.Row(12, 27, 52)), "מעוניין לצאת מהמשחק? (כ\\ל)");
  EXPECT_TRUE(SameCells(Shot(1), Shot(3)));  // before the question and after the answer no
  EXPECT_TRUE(SameCells(Shot(1), Shot(5)));
  EXPECT_EQ(FramedRow(Shot(3)), 10);
}

TEST_F(SettingsScreenTest, HelpShowsOverALineAListOrTheStripAndPutsTheScreenBack) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys_before;
    // 0 stands for no framed line, as while a list or the strip is open.
    int framed_row;
  };
  const Case cases[] = {
      {"line", {}, 6},
      {"topic list", {KeyEnter}, 0},
      {"guesses strip", {KeyDown, KeyDown, KeyDown, KeyEnter}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRooms();
    LoadStories({{"Animals", {"Cat", "Dog", "Fish"}}});
    HeadlessScreen screen;
    SelectAll(1, 1, 1, 1);
    HeadlessConsole& console = screen.console();
    console.AddPause(1000);
    AddGameKeys(console, c.keys_before);
    AddGameKey(console, KeyF1);
    // Five Enters turn from page 1 to page 6.
    for (int page = 1; page < 6; ++page) AddGameKey(console, KeyEnter);
    AddGameKey(console, KeyEsc);  // leaves the help from its last page
    AddGameKey(console, KeyEsc);  // closes the list or strip, or asks on the line
    // With a list or strip open, the previous Esc only closed it, so another is needed to bring up
    // the quit question that 'f' answers.
    if (!c.keys_before.empty()) AddGameKey(console, KeyEsc);
    AddGameKey(console, 'f');
    RunSettingsScreen();
    const auto& shots = console.ShotsAtKeys();
    // The index of the F1 shot, the screen just before the help. Pages 1 to 6 follow at f1 + 1 to
    // f1 + 6, and f1 + 7 is the screen after the help has closed.
    const std::size_t f1 = c.keys_before.size();
    ASSERT_GT(shots.size(), f1 + 7);
    for (int page = 1; page <= 6; ++page) {
      EXPECT_EQ(ReadingUtf8(shots[f1 + static_cast<std::size_t>(page)].Row(1, 2, 6)),
                "דף " + std::to_string(page) + " ");
    }
    EXPECT_TRUE(SameCells(shots[f1], shots[f1 + 7]));
    EXPECT_EQ(FramedRow(shots[f1 + 7]), c.framed_row);
    EXPECT_EQ(LastKey, KeyEsc);
  }
}

}  // namespace
