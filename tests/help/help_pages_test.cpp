#include "help/help_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "music/tune_player.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "state/game_state.h"
#include "support/headless.h"
#include "support/key_script.h"
#include "ui/keys.h"

// The help is tested against a recorder of the tune player's calls, so the tests see exactly when
// the help starts and stops its tune. Every call of the player is defined here, so the linker never
// needs the real one for this program; the definitions are weak so that they give way without a
// clash if something else ever brings the real player in.
namespace {

struct TuneCall {
  std::string what;  // "play", "stop", "pause", "resume"
  char page = ' ';   // the page label's digit on the screen at the call
  friend bool operator==(const TuneCall&, const TuneCall&) = default;
};
std::vector<TuneCall> tune_calls;
bool help_tune_played = false;
std::int16_t play_no_wait = 0;

void Record(std::string what) {
  tune_calls.push_back({std::move(what), static_cast<char>(CellChar(3, 1))});
}

}  // namespace

__attribute__((weak)) extern const Tune ReplayTune{};
__attribute__((weak)) extern const Tune HelpTune{};
__attribute__((weak)) void InstallTunePlayer() {}
__attribute__((weak)) void PlayTune(const Tune& tune, std::int16_t no_wait) {
  help_tune_played = &tune == &HelpTune;
  play_no_wait = no_wait;
  Record("play");
}
__attribute__((weak)) void StopTune() {
  Record("stop");
}
__attribute__((weak)) void PauseTune() {
  Record("pause");
}
__attribute__((weak)) void ResumeTune() {
  Record("resume");
}
__attribute__((weak)) void SetTone(int /*k*/) {}
__attribute__((weak)) void ResetTunePlayer() {}

namespace {

constexpr std::uint8_t Attr(int foreground, int background) {
  return static_cast<std::uint8_t>(foreground | background << 4);
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameState();
    SoundOn = true;
    SetTextMode(3);
    tune_calls.clear();
    help_tune_played = false;
    play_no_wait = 0;
  }
  void TearDown() override { ResetGameState(); }

  // Runs the help on a key script; returns the exit code (0 when the help returned by itself).
  int RunHelp(std::string_view keys) {
    screen_.console().AddKeys(keys);
    return RunWithExitChain([] { ShowHelp(); });
  }
  // The page the screen showed as each key arrived, as the digits of the page labels.
  std::string PagesAtKeys() {
    std::string pages;
    for (const auto& shot : screen_.console().ShotsAtKeys())
      pages.push_back(static_cast<char>(shot.Char(3, 1)));
    return pages;
  }
  std::vector<std::string> TuneCallsWithout(std::string_view ignored) {
    std::vector<std::string> calls;
    for (const auto& call : tune_calls)
      if (call.what != ignored) calls.push_back(call.what + " " + call.page);
    return calls;
  }

  HeadlessScreen screen_;
};

// Every line of every page: its row, the first column of its stored form, its colour, and the
// text in reading order as the pupil reads it. Stored leading blanks count as the line's own.
struct LineCase {
  int page;
  int row;
  int column;
  int colour;
  std::string_view text;
};

constexpr LineCase kLines[] = {
    {1, 6, 37, 14, "הסבר:"},
    {1, 10, 18, 15, "במשחק זה מופיע על הצג קטע ובו חסרות אותיות."},
    {1, 12, 18, 15, "עליך לנחש מהן האותיות החסרות ולהשלימן.     "},
    {2, 5, 21, 15, "כדי להשלים אות חסרה, עליך להציב      "},
    // The blinking play cursor stands between the apostrophes.
    {2, 7, 21, 15, "את הסמן '█' במלה שאתה מעוניין להשלים,"},
    {2, 9, 21, 15, "ולהקיש אות שלדעתך היא המתאימה.       "},
    {2, 13, 14, 15, "אם האות שהקשת היא אכן האות המתאימה, היא תופיע      "},
    {2, 15, 14, 15, "מיד במקום שרצית. אם היא איננה מתאימה - היא תכנס    "},
    {2, 17, 14, 15, "לתיבה שלמטה, ותשאר שם עד שתתחיל בהשלמה של מלה אחרת."},
    {3, 8, 21, 15, "מותר לך לנסות להשלים מלה אחרת, גם   "},
    {3, 10, 21, 15, "אם לא סיימת את הניחושים במלה הקודמת."},
    {3, 14, 21, 15, "כאשר תחזור למלה הקודמת, תחזורנה לתיבה"},
    {3, 16, 21, 15, "האותיות השגויות שהיו בה מקודם.       "},
    {4, 6, 22, 15, "בכל פעם שתצליח לנחש אות נכונה,    "},
    {4, 8, 22, 15, "מספר הנקודות שלך יגדל. כאשר תטעה -"},
    {4, 10, 22, 15, "מספר הנקודות יישאר ללא שינוי.     "},
    {4, 14, 14, 15, "מספר הנקודות המירבי שניתן להשיג במשחק זה הוא 100.  "},
    {4, 18, 14, 15, "המשחק מסתיים ברגע שהקטע מלא ואין עוד אותיות להשלים."},
    {5, 5, 22, 14, "בטרם תתחיל במשחק, יהיה עליך להחליט:"},
    {5, 7, 9, 15, "1.  באיזה נושא אתה מעוניין (נתן לבחור בין טבע,               "},
    {5, 8, 9, 15, "    מדע וטכנולוגיה, סיפורים ועוד).                           "},
    {5, 10, 9, 15, "2.  באיזה קטע אתה מעוניין (בכל נושא יש 9 קטעים שונים לבחירה)."},
    {5, 12, 9, 15, "3.  באיזה סוג של השלמה אתה מעוניין (האם אתה מעוניין שרק האות "},
    {5, 13, 9, 15, "    האחרונה בכל מלה תחסר? ששתי אותיות בכל מלה תחסרנה? וכו'). "},
    {5, 15, 9, 15, "4.  כמה ניחושים מותר יהיה לך לבצע בכל אות (ניתן לבחור בין    "},
    {5, 16, 9, 15, "    ניחוש אחד עד חמישה ניחושים. אם, למשל, תבחר באפשרות של    "},
    {5, 17, 9, 15, "    של שלושה ניחושים בכל אות, הרי שתמיד בטעות השלישית המחשב  "},
    {5, 18, 9, 15, "    ישלים את האות הנכונה... במקומך!).                        "},
    {6, 12, 31, 15, "אנו מאחלים לך..."},
    {6, 16, 31, 14, "משחק נעים ומהנה!"},
    {1, 23, 25, 15, "הקש <─┘ להמשך או Esc ליציאה."},
    {5, 23, 25, 15, "הקש <─┘ להמשך או Esc ליציאה."},
    {6, 23, 32, 15, "הקש Esc ליציאה."},
};

int PageBackground(int page) {
  return page == 6 ? 1 : 0;
}

TEST_F(HelpTest, EveryLineStandsAtItsColumnInItsColour) {
  ASSERT_EQ(RunHelp("\r\r\r\r\r\x1b"), 0);
  const auto& shots = screen_.console().ShotsAtKeys();
  ASSERT_EQ(shots.size(), 6U);
  for (const auto& c : kLines) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " row " + std::to_string(c.row));
    const auto& shot = shots[static_cast<std::size_t>(c.page - 1)];
    const std::string utf8(c.text);
    // The stored form has as many cells as the text has characters.
    int length = 0;
    for (unsigned char ch : utf8) length += (ch & 0xC0) != 0x80 ? 1 : 0;
    const int last = c.column + length - 1;
    EXPECT_EQ(ReadingUtf8(shot.Row(c.row, c.column, last)), c.text);
    EXPECT_EQ(shot.Row(c.row, c.column - 1, c.column - 1), " ");
    EXPECT_EQ(shot.Row(c.row, last + 1, last + 1), " ");
    for (int column = c.column; column <= last; ++column) {
      if (c.page == 2 && c.row == 7 && column == 48) continue;  // the cursor example
      ASSERT_EQ(shot.Attribute(column, c.row), Attr(c.colour, PageBackground(c.page)))
          << "column " << column;
    }
  }
}

TEST_F(HelpTest, EveryPageHasItsFrameTitleLabelAndBackground) {
  ASSERT_EQ(RunHelp("\r\r\r\r\r\x1b"), 0);
  const auto& shots = screen_.console().ShotsAtKeys();
  ASSERT_EQ(shots.size(), 6U);
  for (int page = 1; page <= 6; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const auto& shot = shots[static_cast<std::size_t>(page - 1)];
    const int bg = PageBackground(page);
    // The white single frame around the page.
    EXPECT_EQ(shot.Char(1, 2), 0xDA);
    EXPECT_EQ(shot.Char(80, 2), 0xBF);
    EXPECT_EQ(shot.Char(1, 24), 0xC0);
    EXPECT_EQ(shot.Char(80, 24), 0xD9);
    EXPECT_EQ(shot.Char(1, 12), 0xB3);
    EXPECT_EQ(shot.Char(80, 12), 0xB3);
    EXPECT_EQ(shot.Char(40, 24), 0xC4);
    EXPECT_EQ(shot.Attribute(1, 24), Attr(15, bg));
    // The title box: a double frame in the page colour on yellow, the title inside it.
    EXPECT_EQ(shot.Char(29, 1), 0xC9);
    EXPECT_EQ(shot.Char(50, 3), 0xBC);
    EXPECT_EQ(shot.Char(29, 2), 0xBA);
    EXPECT_EQ(shot.Attribute(29, 1), Attr(bg, 6));
    EXPECT_EQ(shot.Row(2, 29, 50), "\xBA\xC4\xC4\xC4   \"Zimrona\"   \xC4\xC4\xBA");
    EXPECT_EQ(shot.Attribute(33, 2), Attr(bg, 6));
    EXPECT_EQ(shot.Attribute(40, 2), Attr(bg, 6));
    // The page label, read from right to left: the word for page, then the number.
    EXPECT_EQ(ReadingUtf8(shot.Row(1, 2, 6)), "דף " + std::to_string(page) + " ");
    EXPECT_EQ(shot.Char(3, 1), '0' + page);
    EXPECT_EQ(shot.Attribute(2, 1), Attr(14, bg));
    EXPECT_EQ(shot.Attribute(6, 1), Attr(14, bg));
    // The cleared page shows its background everywhere else.
    for (const auto& [column, row] : {std::pair{1, 1}, {40, 4}, {79, 22}, {80, 25}})
      EXPECT_EQ(shot.Attribute(column, row) >> 4, bg) << column << "," << row;
  }
}

TEST_F(HelpTest, PageTwoShowsTheBlinkingCursorAndTheWrongLetterBox) {
  ASSERT_EQ(RunHelp("\r\x1b"), 0);
  const auto& shot = screen_.console().ShotsAtKeys().at(1);
  EXPECT_EQ(shot.Char(48, 7), 0xDB);
  EXPECT_EQ(shot.Attribute(48, 7), 0x8F);  // blinking white on black
  EXPECT_EQ(shot.Row(7, 47, 49), "'\xDB'");

  struct Cell {
    int column, row;
    std::uint8_t ch, attribute;
  };
  const Cell box[] = {
      {27, 19, 0xDA, 0x0F}, {47, 19, 0xBF, 0x0F}, {27, 21, 0xC0, 0x0F}, {47, 21, 0xD9, 0x0F},
      {27, 20, 0xB3, 0x0F}, {47, 20, 0xB3, 0x0F}, {36, 19, 0xC4, 0x0F}, {36, 21, 0xC4, 0x0F},
      {35, 20, 0x8E, 0x0F},  // mem, the first wrong guess, in white
      {38, 20, 0x82, 0x0E},  // gimel, the second, in yellow
      {34, 20, ' ', 0x0F},   // the box's inside is left as the cleared page had it
  };
  for (const auto& c : box) {
    EXPECT_EQ(shot.Char(c.column, c.row), c.ch) << c.column << "," << c.row;
    EXPECT_EQ(shot.Attribute(c.column, c.row), c.attribute) << c.column << "," << c.row;
  }
  EXPECT_EQ(ReadingUtf8(shot.Row(20, 50, 55)), "דוגמא:");
  EXPECT_EQ(shot.Attribute(50, 20), 0x0F);
  EXPECT_EQ(shot.Row(20, 56, 56), " ");
}

// Which keys turn the pages, and where the help ends.
struct KeyCase {
  const char* name;
  std::string_view keys;
  std::string pages_at_keys;
  std::string final_page;
};

TEST_F(HelpTest, EnterGoesForwardOnlyAndEscLeavesAtOnce) {
  const KeyCase cases[] = {
      {"Esc on the first page", "\x1b", "1", "1"},
      {"Enter, then Esc", "\r\x1b", "12", "2"},
      {"other keys are ignored", "a \x08V\x1b", "11111", "1"},
      {"all six pages", "\r\r\r\r\r\x1b", "123456", "6"},
      {"Enter on the last page does nothing", "\r\r\r\r\r\r\r\x1b", "12345666", "6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen screen;
    SetTextMode(3);
    screen.console().AddKeys(c.keys);
    LastKey = 0;
    ASSERT_EQ(RunWithExitChain([] { ShowHelp(); }), 0);
    EXPECT_EQ(LastKey, KeyEsc);
    EXPECT_TRUE(screen.console().ScriptDone());
    std::string pages;
    for (const auto& shot : screen.console().ShotsAtKeys())
      pages.push_back(static_cast<char>(shot.Char(3, 1)));
    EXPECT_EQ(pages, c.pages_at_keys);
    // Nothing is drawn after the Esc: the screen is the last page shown.
    EXPECT_EQ(std::string(1, static_cast<char>(CellChar(3, 1))), c.final_page);
  }
}

TEST_F(HelpTest, TheTuneStartsOnTheLastPageAndStopsAtEsc) {
  ASSERT_EQ(RunHelp("\r\r\r\r\r\x1b"), 0);
  EXPECT_TRUE(help_tune_played);
  EXPECT_EQ(play_no_wait, 1);
  // Each page stops the tune as it is left; only the last page starts one, once it is drawn.
  const std::vector<std::string> expected = {"stop 1", "stop 2", "stop 3", "stop 4",
                                             "stop 5", "play 6", "stop 6"};
  EXPECT_EQ(TuneCallsWithout("resume"), expected);
  // The page is blue when the tune starts.
  EXPECT_EQ(screen_.console().ShotsAtKeys().at(5).Attribute(40, 12) >> 4, 1);
}

TEST_F(HelpTest, NoTuneWhenTheHelpIsLeftEarly) {
  ASSERT_EQ(RunHelp("\r\r\x1b"), 0);
  EXPECT_FALSE(help_tune_played);
  EXPECT_EQ(TuneCallsWithout("resume"), (std::vector<std::string>{"stop 1", "stop 2", "stop 3"}));
}

TEST_F(HelpTest, SoundKeyOnTheLastPageMutesWithoutLeaving) {
  screen_.console().AddKeys("\r\r\r\r\r");
  AddGameKeys(screen_.console(), {KeyF9, KeyF9});
  ASSERT_EQ(RunHelp("\x1b"), 0);
  EXPECT_EQ(PagesAtKeys(), "12345666");
  EXPECT_TRUE(SoundOn);
  // Every key tells the player the sound switch; the two F9s mute and then unmute the tune.
  const std::vector<std::string> expected = {
      "resume 1", "stop 1", "resume 2", "stop 2",  "resume 3", "stop 3",   "resume 4", "stop 4",
      "resume 5", "stop 5", "play 6",   "pause 6", "resume 6", "resume 6", "stop 6"};
  EXPECT_EQ(TuneCallsWithout(""), expected);
}

TEST_F(HelpTest, ASinglePageWaitsForItsOwnLeavingKey) {
  struct PageCase {
    int page;
    std::string_view keys;
    std::uint8_t last_key;
    std::size_t keys_read;
  };
  const PageCase cases[] = {
      {3, "x\r", KeyEnter, 2},
      {3, "\x1b", KeyEsc, 1},
      {6, "\r\rx\x1b", KeyEsc, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page));
    HeadlessScreen screen;
    SetTextMode(3);
    screen.console().AddKeys(c.keys);
    static int page;
    page = c.page;
    ASSERT_EQ(RunWithExitChain([] { ShowHelpPage(page); }), 0);
    EXPECT_EQ(LastKey, c.last_key);
    EXPECT_EQ(screen.console().ShotsAtKeys().size(), c.keys_read);
    EXPECT_EQ(CellChar(3, 1), '0' + c.page);
  }
}

}  // namespace

namespace {

// The help never asks for a page outside 1 to 6; such a page draws nothing and reads no key,
// rather than reading past the page table.
TEST_F(HelpTest, APageOutsideTheHelpDrawsNothing) {
  for (int page : {0, 7, -1}) {
    SCOPED_TRACE("page " + std::to_string(page));
    SetTextMode(3);
    screen_.console().AddKeys("\x1b");
    LastKey = 0;
    static int asked;
    asked = page;
    ASSERT_EQ(RunWithExitChain([] { ShowHelpPage(asked); }), 0);
    EXPECT_EQ(LastKey, 0);
    EXPECT_TRUE(screen_.console().ShotsAtKeys().empty());
    EXPECT_EQ(ScreenRow(2), std::string(80, ' '));
  }
}

}  // namespace
