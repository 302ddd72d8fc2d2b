/*
 * Drives the settings screen's four pickers (topic, passage, completion type and number of
 * guesses) with scripted keys and compares what they draw and what they leave in the selection
 * globals. A test sets the selections and disabled sets first, then calls DrawLines, queues its
 * keys and runs one picker, which takes them from the script. The first key is the Enter that
 * opens the list or strip, so Shot(0) shows the plain lines, Shot(1) the freshly opened picker,
 * and Shot(n + 1) the screen after n further keys. The selections, the disabled sets, BlinkUnset
 * and LastKey are globals, so tests that loop over cases call ResetRooms before each one.
 */
#include "menus/pickers.h"

#include <gtest/gtest.h>

#include "menu_fixture.h"
#include "platform/cp862.h"
#include "ui/boxes.h"
#include "ui/visual_order.h"

namespace {

constexpr std::uint8_t kHighlight = 0x70;  // black on white
constexpr std::uint8_t kEnabled = 0x1F;    // white on blue
constexpr std::uint8_t kGrey = 0x18;       // dark grey on blue

std::string Screen(std::string_view utf8_left_to_right) {
  // Text that has no CP862 form turns into "?", so a bad literal shows up as a failed comparison
  // instead of an exception.
  return Cp862FromUtf8(utf8_left_to_right).value_or("?");
}

NumberSet SetOf(std::initializer_list<int> members) {
  NumberSet set;
  for (int k : members) set.Add(k);
  return set;
}

// The settings screen's lines as the pickers find them.
void DrawLines() {
  SetForeground(15);
  SetBackground(0);
  // Entry 0 stands for "nothing selected", so a line whose selection is 0 shows the filler.
  TopicTitles[0] = FillerTitle;
  PassageTitles[0] = FillerTitle;
  // The passage titles depend on the topic, so SelectedTopic must be set before DrawLines is
  // called, and the titles must be built before PassageValue is shown below. The four lines land
  // on text rows 7, 11, 15 and 19, which the tests read back.
  BuildPassageTitles(SelectedTopic);
  ShowInfoLine(kTopicRow, TopicLabel(), TopicValue());
  ShowInfoLine(kPassageRow, PassageLabel(), PassageValue());
  ShowInfoLine(kCompletionRow, CompletionLabel(), CompletionValue());
  ShowInfoLine(kGuessesRow, GuessesLabel(), GuessesValue());
}

// Starts each test with four topics holding 4, 2, 1 and 1 passages, and leaves the selections to
// the test. The columns expected throughout fit one rule: titles end at 39 plus half the longest
// title's length, rounded down. That gives 48 for 18 or 19 characters, 42 for 7 and 41 for 5.
class PickerTest : public MenuTest {
 protected:
  // Topics of different title lengths; the longest is 18 characters, so titles end at column 48.
  PickerTest() {
    LoadStories({{"Sea", {"Waves", "Ships", "Fish", "Rocks"}},
                 {"Animals and plants", {"Cat", "Dog"}},
                 {"Town", {"Road"}},
                 {"Sky", {"Sun"}}});
  }
  // The topic list's entry i at row 2i + 4 in the attribute of its last column.
  static std::uint8_t TopicEntry(const ScreenShot& shot, int i) {
    // Titles are flush right, so this column lies inside even a three-letter one. It is the right
    // column only while the longest loaded title has 18 or 19 characters; tests with shorter
    // titles read column 42 or 41 themselves.
    return shot.Attribute(48, 2 * i + 4);
  }
  // Twelve topics, "Topic A" to "Topic L", the first titled `first` when given; the lines drawn
  // with everything selected, ready for keys.
  void ShowTwelveTopics(const std::string& first = "") {
    std::vector<StoryTopic> topics;
    for (char t = 'A'; t < 'A' + 12; ++t) topics.push_back({std::string("Topic ") + t, {"P"}});
    if (!first.empty()) topics.front().title = first;
    // The constructor has already loaded four topics, so their story text and index are cleared
    // before the twelve go in. The reset also wipes the selections and disabled sets, which is why
    // SelectAll comes after it.
    ResetRooms();
    LoadStories(topics);
    SelectAll(1, 1, 1, 1);
    DrawLines();
  }
};

// Topic 3 is selected and topic 2 disabled, so one shot holds all three entry colours. The box
// runs from row 4 to row 14 because the last of the four entries is on row 12 and a blank row
// precedes the bottom edge.
TEST_F(PickerTest, TopicListDrawsTitlesRightAlignedInABlueBox) {
  SelectAll(3, 1, 1, 1);
  DisabledTopics = SetOf({2});
  DrawLines();
  Enter();
  Enter();
  PickTopic();
  const ScreenShot& list = Shot(1);
  // The 44 cells from column 19 to 62 are a corner, 13 dashes, the 15-character heading, 14 dashes
  // and a corner. The next check reads the same heading in reading order, so a mistake in Heb
  // cannot hide in both.
  EXPECT_EQ(Utf8FromCp862(list.Row(4, 19, 62)),
            "┌─────────────" + Utf8FromCp862(Heb(" בחר את הנושא: ")) + "──────────────┐");
  EXPECT_EQ(ReadingUtf8(list.Row(4, 33, 47)), " בחר את הנושא: ");
  EXPECT_EQ(list.Attribute(19, 4), 0x1E);
  EXPECT_EQ(list.Attribute(40, 4), 0x1E);
  EXPECT_EQ(list.Row(14, 19, 62), "\xC0" + std::string(42, '\xC4') + "\xD9");
  const char* titles[] = {"Sea", "Animals and plants", "Town", "Sky"};
  for (int i = 1; i <= 4; ++i) {
    const std::string title = titles[i - 1];
    const int row = 2 * i + 4;
    EXPECT_EQ(list.Row(row, 49 - static_cast<int>(title.size()), 48), title);
    EXPECT_EQ(list.Char(48 - static_cast<int>(title.size()), row), ' ');
    EXPECT_EQ(list.Char(19, row), 0xB3);
    // Column 30 is one cell left of the longest title, which starts at 31, so it shows the box's
    // own yellow on blue in each entry's row.
    EXPECT_EQ(list.Attribute(30, row), 0x1E) << "box inside";
  }
  EXPECT_EQ(TopicEntry(list, 1), kEnabled);
  EXPECT_EQ(TopicEntry(list, 2), kGrey);
  EXPECT_EQ(TopicEntry(list, 3), kHighlight);
  EXPECT_EQ(TopicEntry(list, 4), kEnabled);
  EXPECT_EQ(ReadingUtf8(list.Row(25, 5, 77)),
            "F1 - הסבר   ↑↓ - הזזת סמן    <─┘ - בחירה    ה - התחלת משחק    eSc - יציאה");
}

// With topic 2 disabled, three Downs from topic 1 give 3, 4 and then 1 by wrapping. With topic 4
// disabled, Up from topic 1 wraps past 4 to 3, and a second Up gives 2.
TEST_F(PickerTest, ArrowsPassOverDisabledEntriesAndWrap) {
  struct Case {
    const char* name;
    int start;
    NumberSet disabled;
    std::vector<bool> downs;
    std::vector<int> highlighted;  // after each arrow
  };
  const Case cases[] = {
      {"down over a disabled entry", 1, SetOf({2}), {true, true, true}, {3, 4, 1}},
      {"up wraps to the last enabled", 1, SetOf({4}), {false, false}, {3, 2}},
      {"down wraps to the first enabled", 4, SetOf({1}), {true}, {2}},
      {"other keys only redraw", 3, SetOf({}), {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRooms();
    LoadStories({{"Sea", {"W"}}, {"Animals and plants", {"C"}}, {"Town", {"R"}}, {"Sky", {"S"}}});
    // A console of its own for each case makes the shot indexes start again from 0.
    HeadlessScreen screen;
    SelectAll(c.start, 1, 1, 1);
    DisabledTopics = c.disabled;
    DrawLines();
    HeadlessConsole& console = screen.console();
    AddGameKey(console, KeyEnter);
    for (bool down : c.downs) AddGameKey(console, down ? KeyDown : KeyUp);
    // Left and 'x' mean nothing in a list, so they must leave the highlight's entry as the one
    // that the final Enter selects.
    AddGameKeys(console, {KeyLeft, 'x', KeyEnter});
    PickTopic();
    const auto& shots = console.ShotsAtKeys();
    // One opening Enter plus the three keys after the arrows make the 4. The loop below relies on
    // this count, since its bound subtracts 2 from the unsigned size.
    ASSERT_EQ(shots.size(), c.downs.size() + 4);
    std::vector<int> seen;
    // Shot 2 is the first one after an arrow. The last two shots follow Left and 'x', so they are
    // left out; with no arrows there are four shots and the loop does not run.
    for (std::size_t k = 2; k < shots.size() - 2; ++k) {
      int lit = 0;
      for (int i = 1; i <= 4; ++i) {
        // No highlighted entry leaves 0 and two make -1, and neither matches an expected topic
        // number.
        if (TopicEntry(shots[k], i) == kHighlight) lit = lit == 0 ? i : -1;
        if (c.disabled.Contains(i)) {
          EXPECT_EQ(TopicEntry(shots[k], i), kGrey) << i;
        }
      }
      seen.push_back(lit);
    }
    EXPECT_EQ(seen, c.highlighted);
    const int last = c.highlighted.empty() ? c.start : c.highlighted.back();
    EXPECT_EQ(SelectedTopic, last);
    EXPECT_EQ(LastKey, KeyEnter);
  }
}

// The passage is cleared only when the list closes on a different topic from the one it opened
// with. Moving the highlight alone does not clear it: Down, Up, Enter ends on topic 1 with passage
// 3 still selected.
TEST_F(PickerTest, ClosingTheTopicListKeepsOrClearsThePassage) {
  struct Case {
    const char* name;
    int topic;
    std::vector<std::uint8_t> keys;  // after Enter
    int topic_after, passage_after;
  };
  const Case cases[] = {
      {"same topic", 1, {KeyEnter}, 1, 3},
      {"other topic", 1, {KeyDown, KeyEnter}, 2, 0},
      {"away and back", 1, {KeyDown, KeyUp, KeyEnter}, 1, 3},
      {"Esc puts the topic back", 1, {KeyDown, KeyEsc}, 1, 3},
      {"Esc puts no topic back", 0, {KeyDown, KeyEsc}, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRooms();
    LoadStories({{"Sea", {"W", "X", "Y"}}, {"Animals", {"C"}}});
    HeadlessScreen screen;
    SelectAll(c.topic, 3, 1, 1);
    DrawLines();
    const ScreenShot before = HeadlessConsole::Shot();
    HeadlessConsole& console = screen.console();
    AddGameKey(console, KeyEnter);
    AddGameKeys(console, c.keys);
    PickTopic();
    EXPECT_EQ(SelectedTopic, c.topic_after);
    EXPECT_EQ(SelectedPassage, c.passage_after);
    // Closing by Esc also leaves KeyEnter in LastKey, so the key alone does not tell whether the
    // choice was accepted. The guesses strip differs: there Esc leaves 0.
    EXPECT_EQ(LastKey, KeyEnter);
    const std::string topic_title = c.topic_after == 0   ? FillerTitle
                                    : c.topic_after == 1 ? "Sea"
                                                         : "Animals";
    EXPECT_EQ(ScreenRow(7), InfoLineText(Heb("הנושא"), topic_title));
    if (c.passage_after == 0) {
      EXPECT_EQ(ScreenRow(11), InfoLineText(Heb("שם הקטע"), FillerTitle));
    } else {
      EXPECT_EQ(ScreenRow(11), before.Row(11));
    }
    // The list is gone: everything but the two lines is as before.
    for (int row : {4, 6, 8, 10, 12, 14}) EXPECT_EQ(ScreenRow(row), before.Row(row)) << row;
  }
}

// With no topic selected there is no entry to open on, so the highlight goes to the first enabled
// one, here 3. Esc then restores 0 instead of keeping the entry that was merely highlighted.
TEST_F(PickerTest, AListOpeningOnADisabledFirstEntryHighlightsTheFirstEnabled) {
  SelectAll(0, 0, 1, 1);
  DisabledTopics = SetOf({1, 2});
  DrawLines();
  Enter();
  Esc();
  PickTopic();
  EXPECT_EQ(TopicEntry(Shot(1), 3), kHighlight);
  EXPECT_EQ(TopicEntry(Shot(1), 1), kGrey);
  EXPECT_EQ(SelectedTopic, 0);
}

// With nothing to highlight, the arrows must not search forever and the start key must not close
// the list.
TEST_F(PickerTest, AListWithNothingEnabledClosesOnEnterOrEscAlone) {
  struct Case {
    std::uint8_t closing_key;
  };
  for (const Case& c : {Case{13}, Case{27}}) {
    SCOPED_TRACE(c.closing_key);
    ResetRooms();
    LoadStories({{"Sea", {"W"}}, {"Animals", {"C"}}});
    HeadlessScreen screen;
    SelectAll(0, 0, 1, 1);
    BlinkUnset = true;
    DisabledTopics = SetOf({1, 2});
    DrawLines();
    HeadlessConsole& console = screen.console();
    AddGameKeys(console, {KeyEnter, KeyDown, KeyUp, 'v', c.closing_key});
    PickTopic();
    // An empty script shows that the list stayed open through Down, Up and 'v' and took the
    // closing key itself.
    EXPECT_TRUE(console.ScriptDone());
    EXPECT_EQ(SelectedTopic, 0);
    EXPECT_EQ(LastKey, KeyEnter);
    // Shot 4 is taken as the closing key arrives, after 'v', so it also shows that the start key
    // set nothing blinking although BlinkUnset is on.
    const ScreenShot& list = console.ShotsAtKeys().at(4);
    EXPECT_EQ(list.Attribute(42, 6), kGrey);  // "Animals" is the longest: titles end at 42
    EXPECT_EQ(list.Attribute(42, 8), kGrey);
    EXPECT_FALSE(RowBlinks(list, 7));
  }
}

// Nine entries fit, on rows 6 to 22. Nine Downs reach topic 10, one past the window, so it moves
// by one to topics 2 to 10. Topic 8 is still inside it after the two Ups, so the window stays and
// the highlight is on row 6 + 2 * (8 - 2) = 18.
TEST_F(PickerTest, ALongListScrollsAboveTheHintLine) {
  ShowTwelveTopics();
  Enter();
  for (int i = 0; i < 9; ++i) Down();  // to topic 10
  Up();
  Up();                              // topic 8: the window stays
  keys().AddExtendedKey(kScanHome);  // a key the game has no code for
  Enter();
  PickTopic();
  EXPECT_EQ(SelectedTopic, 8);
  const ScreenShot& open = Shot(1);
  EXPECT_EQ(open.Char(19, 24), 0xC0);  // the box ends on row 24
  EXPECT_EQ(open.Row(22, 36, 42), "Topic I");
  EXPECT_EQ(open.Char(40, 5), ' ');
  EXPECT_EQ(open.Char(40, 23), 0x19);  // more below
  // The hint line keeps its own colour, so the box has not run over row 25.
  EXPECT_EQ(open.Attribute(1, 25), 0x60);
  const ScreenShot& scrolled = Shot(10);  // after nine downs
  EXPECT_EQ(scrolled.Row(6, 36, 42), "Topic B");
  EXPECT_EQ(scrolled.Row(22, 36, 42), "Topic J");
  EXPECT_EQ(scrolled.Attribute(42, 22), kHighlight);
  EXPECT_EQ(scrolled.Attribute(42, 20), kEnabled);
  EXPECT_EQ(scrolled.Char(40, 5), 0x18);  // more above
  EXPECT_EQ(scrolled.Char(40, 23), 0x19);
  const ScreenShot& back = Shot(12);
  EXPECT_EQ(back.Row(6, 36, 42), "Topic B");
  EXPECT_EQ(back.Attribute(42, 18), kHighlight);
}

TEST_F(PickerTest, UpOnTheFirstEntryOfALongListShowsTheLast) {
  ShowTwelveTopics();
  Enter();
  Up();
  Enter();
  PickTopic();
  EXPECT_EQ(SelectedTopic, 12);
  const ScreenShot& wrapped = Shot(2);
  // The window jumps to the last nine topics, 4 to 12, which puts "Topic D" at the top and leaves
  // no marker for more below.
  EXPECT_EQ(wrapped.Row(6, 36, 42), "Topic D");
  EXPECT_EQ(wrapped.Row(22, 36, 42), "Topic L");
  EXPECT_EQ(wrapped.Attribute(42, 22), kHighlight);
  EXPECT_EQ(wrapped.Char(40, 23), ' ');
}

TEST_F(PickerTest, ScrollingLeavesNoTraceOfALongerTitle) {
  ShowTwelveTopics("A much longer title");
  Enter();
  for (int i = 0; i < 9; ++i) Down();  // to topic 10: the window starts at topic 2
  Enter();
  PickTopic();
  // The longest title has 19 characters, so every title ends at column 48.
  const ScreenShot& scrolled = Shot(10);
  // Row 6 held the 19-character title in columns 30 to 48 before the list scrolled. "Topic B"
  // covers only 42 to 48, so the cells to its left must be blanked and given back the box colour.
  EXPECT_EQ(scrolled.Row(6, 20, 61), std::string(22, ' ') + "Topic B" + std::string(13, ' '));
  EXPECT_EQ(scrolled.Attribute(30, 6), 0x1E);
}

// Down from passage 2 passes over the disabled 3 and stops on 4, "Rocks".
TEST_F(PickerTest, PassageListOfTheSelectedTopic) {
  SelectAll(1, 2, 1, 1);
  DisabledPassages[1] = SetOf({3});
  DisabledPassages[2] = SetOf({2});  // another topic's set does not count here
  DrawLines();
  Enter();
  Down();
  Enter();
  PickPassage();
  EXPECT_EQ(SelectedPassage, 4);
  const ScreenShot& list = Shot(1);
  EXPECT_EQ(list.Char(17, 4), 0xDA);
  EXPECT_EQ(list.Char(64, 14), 0xD9);  // four passages: rows 4 to 14
  EXPECT_EQ(ReadingUtf8(list.Row(4, 33, 46)), " בחר את הקטע: ");
  // "Waves" and "Ships" are the longest, five characters: titles end at column 41.
  EXPECT_EQ(list.Row(6, 37, 41), "Waves");
  EXPECT_EQ(list.Row(12, 37, 41), "Rocks");
  EXPECT_EQ(list.Row(10, 38, 41), "Fish");
  EXPECT_EQ(list.Attribute(41, 8), kHighlight);
  EXPECT_EQ(list.Attribute(41, 10), kGrey);
  EXPECT_EQ(ScreenRow(11), InfoLineText(Heb("שם הקטע"), "Rocks"));
}

TEST_F(PickerTest, NoTopicPassesThePassageLineOver) {
  SelectAll(0, 0, 1, 1);
  DrawLines();
  const ScreenShot before = HeadlessConsole::Shot();
  // LastKey is given a value beforehand to show that the picker leaves it as it was. No keys are
  // queued, and the empty list of shots shows that none was read.
  LastKey = KeyDown;
  PickPassage();
  EXPECT_EQ(LastKey, KeyDown);
  EXPECT_TRUE(SameCells(before, HeadlessConsole::Shot()));
  EXPECT_TRUE(keys().ShotsAtKeys().empty());
}

// Types 2 and 3 are disabled, so the first Down goes from 1 to 4 on row 12 and the second to 5 on
// row 14. Esc then brings back type 1.
TEST_F(PickerTest, CompletionListShowsTheExamples) {
  SelectAll(1, 1, 1, 1);
  DisabledCompletions = SetOf({2, 3});
  DrawLines();
  Enter();
  Down();
  Down();
  Esc();
  PickCompletion();
  EXPECT_EQ(SelectedCompletion, 1);
  EXPECT_EQ(LastKey, KeyEnter);
  const ScreenShot& list = Shot(1);
  EXPECT_EQ(list.Char(19, 4), 0xDA);
  EXPECT_EQ(list.Char(62, 24), 0xD9);
  EXPECT_EQ(ReadingUtf8(list.Row(4, 24, 56)), " באיזה סוג של השלמה ברצונך לשחק? ");
  // The literal is written as the cells stand on the screen from left to right, so it goes through
  // Screen, which changes only the encoding, and not through Heb.
  EXPECT_EQ(list.Row(6, 24, 56), Screen("  .▬ז ▬וסמ ▬מלשהב ▬חשל ▬יינועמ  ■"));
  EXPECT_EQ(list.Row(22, 24, 56), Screen("  .                             ■"));
  EXPECT_EQ(list.Attribute(24, 6), kHighlight);
  EXPECT_EQ(list.Attribute(30, 8), kGrey);
  EXPECT_EQ(list.Attribute(30, 10), kGrey);
  EXPECT_EQ(list.Attribute(56, 12), kEnabled);
  EXPECT_EQ(Shot(2).Attribute(30, 12), kHighlight);  // 2 and 3 passed over
  EXPECT_EQ(Shot(3).Attribute(30, 14), kHighlight);
  EXPECT_EQ(ScreenRow(15), InfoLineText(Heb("סוג ההשלמה"), CompletionExamples[1]));
}

TEST_F(PickerTest, CompletionListWithEveryTypeDisabledKeepsNoType) {
  SelectAll(1, 1, 0, 1);
  for (int t = 1; t <= 9; ++t) DisabledCompletions.Add(t);
  DrawLines();
  Enter();
  Down();
  Enter();
  PickCompletion();
  EXPECT_EQ(SelectedCompletion, 0);
  EXPECT_EQ(LastKey, KeyEnter);
  // Shot 2 follows the Down, so the nine grey rows show that the arrow found no entry to
  // highlight.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(Shot(2).Attribute(30, 2 * i + 4), kGrey) << i;
  EXPECT_EQ(ScreenRow(15), InfoLineText(Heb("סוג ההשלמה"), std::string(28, '_')));
}

// The start key is ignored while a list is open, even with topic and passage unmade. Shot 2 is the
// screen after it, and the closing Enter is still read by the list.
TEST_F(PickerTest, StartKeyInAListWithUnmadeSelectionsDoesNothing) {
  SelectAll(0, 0, 1, 1);
  BlinkUnset = true;
  DrawLines();
  Enter();
  Start();
  Enter();
  PickCompletion();
  EXPECT_TRUE(keys().ScriptDone());
  for (int row : {7, 11}) EXPECT_FALSE(RowBlinks(Shot(2), row));
  EXPECT_EQ(LastKey, KeyEnter);
  EXPECT_TRUE(BlinkUnset);
}

// The numbers grow toward the left: Left goes from 3 to 4 and Right from 3 to 2, wrapping between
// 5 and 1. With 5 and 1 disabled, Left from 4 passes over both and lands on 2. Up and Down close
// the strip, keep the number and stay in LastKey.
TEST_F(PickerTest, GuessesStrip) {
  struct Case {
    const char* name;
    int start;
    NumberSet disabled;
    std::vector<std::uint8_t> keys;  // after the Enter that opens it; 13 and 27 keys, else scans
    int expected;
    std::uint8_t last_key;
  };
  const std::uint8_t L = KeyLeft, R = KeyRight, enter = KeyEnter, esc = KeyEsc;
  const Case cases[] = {
      {"left on 5 wraps to 1", 5, SetOf({}), {L, enter}, 1, KeyEnter},
      {"right on 1 wraps to 5", 1, SetOf({}), {R, enter}, 5, KeyEnter},
      {"left passes over disabled", 4, SetOf({5, 1}), {L, enter}, 2, KeyEnter},
      {"right passes over disabled", 2, SetOf({1}), {R, enter}, 5, KeyEnter},
      {"up keeps the number", 3, SetOf({}), {L, KeyUp}, 4, KeyUp},
      {"down keeps the number", 3, SetOf({}), {R, KeyDown}, 2, KeyDown},
      {"Esc puts the number back", 3, SetOf({}), {L, L, esc}, 3, 0},
      {"Esc puts no number back", 0, SetOf({}), {L, esc}, 0, 0},
      {"opens on the first enabled", 0, SetOf({1}), {enter}, 2, KeyEnter},
      {"all disabled: Enter", 0, SetOf({1, 2, 3, 4, 5}), {L, R, enter}, 0, KeyEnter},
      {"all disabled: Esc", 0, SetOf({1, 2, 3, 4, 5}), {L, esc}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRooms();
    LoadStories({{"Sea", {"W"}}});
    HeadlessScreen screen;
    SelectAll(1, 1, 1, c.start);
    DisabledGuesses = c.disabled;
    DrawLines();
    HeadlessConsole& console = screen.console();
    AddGameKey(console, KeyEnter);
    AddGameKeys(console, c.keys);
    PickGuesses();
    EXPECT_TRUE(console.ScriptDone());
    EXPECT_EQ(SelectedGuesses, c.expected);
    EXPECT_EQ(LastKey, c.last_key);
    // The strip's rows above and below the guesses line must be blank again once it closes;
    // columns 10 to 70 are 61 cells.
    EXPECT_EQ(ScreenRow(18, 10, 70), std::string(61, ' '));
    EXPECT_EQ(ScreenRow(20, 10, 70), std::string(61, ' '));
    EXPECT_EQ(ScreenRow(19), InfoLineText(Heb("מספר הניחושים בכל אות"),
                                          c.expected == 0 ? "__" : std::to_string(c.expected)));
    const ScreenShot& strip = console.ShotsAtKeys().at(1);
    EXPECT_EQ(strip.Char(36, 18), 0xBB);
    // The text is searched for within the row because the start piece appears there only when
    // everything is selected, which differs between the cases.
    EXPECT_NE(strip.Row(25).find(Screen("הריחב - <─┘    ןמס תזזה - ←→   רבסה - F1")),
              std::string::npos);
  }
}

// Unlike the lists, the strip reacts to the start key by blinking the lines that have no
// selection. The completion type is chosen, so row 15 stays steady, and the strip remains open
// until the last Enter.
TEST_F(PickerTest, StartKeyInTheStripBlinksTheUnmadeLines) {
  SelectAll(0, 0, 1, 2);
  BlinkUnset = true;
  DrawLines();
  Enter();
  Start();
  Enter();
  PickGuesses();
  EXPECT_TRUE(RowBlinks(Shot(2), 7));
  EXPECT_TRUE(RowBlinks(Shot(2), 11));
  EXPECT_FALSE(RowBlinks(Shot(2), 15));
  EXPECT_EQ(SelectedGuesses, 2);
  EXPECT_EQ(LastKey, KeyEnter);
}

// Opening the strip with no number puts 1 there, which completes the selections, but the hints are
// already on the screen by then. Left moves to 2 and redraws them, so the start piece first shows
// in shot 2.
TEST_F(PickerTest, TheStartPieceShowsAtTheNextDrawingOfTheHints) {
  SelectAll(1, 1, 1, 0);
  DrawLines();
  Enter();
  Left();
  Enter();
  PickGuesses();
  const std::string piece = Heb("    ה - התחלת משחק");
  EXPECT_EQ(Shot(1).Row(25).find(piece), std::string::npos);  // drawn before 1 was put there
  EXPECT_NE(Shot(2).Row(25).find(piece), std::string::npos);
  EXPECT_EQ(SelectedGuesses, 2);
}

}  // namespace
