// The terminal console seen from outside: the probe program in a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <vterm.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "e2e/pty_terminal.h"

namespace {

constexpr const char* kHebrew = "אבגדהוזחטיךכלםמןנסעףפץצקרשת";

class ProbeTest : public ::testing::Test {
 protected:
  void Start(PtyOptions options = {}) {
    options.binary = ZIMRONA_PROBE;
    terminal_ = std::make_unique<PtyTerminal>(options);
    ASSERT_TRUE(terminal_->WaitForText("probe ready")) << terminal_->RowText(25);
    terminal_->WaitQuiet(50);
  }
  // The terminal as it was before the program, at whatever end.
  void ExpectHandedBack() {
    EXPECT_FALSE(terminal_->AlternateScreen());
    EXPECT_TRUE(terminal_->CursorVisible());
    EXPECT_TRUE(terminal_->CursorShapeRestored());
    // The probe showed the game's blinking block; the terminal's own shape (xterm's Se, the steady
    // block) came back after it, at whatever end.
    const std::string& out = terminal_->Output();
    const auto restored = out.rfind("\x1b[2 q");
    EXPECT_TRUE(restored != std::string::npos && restored > out.rfind("\x1b[1 q"));
    EXPECT_TRUE(terminal_->BidiSwitchedOff());
    EXPECT_TRUE(terminal_->BidiRestored());
    EXPECT_TRUE(terminal_->ModesRestored());
  }
  PtyTerminal& t() { return *terminal_; }
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(ProbeTest, CellsShowTheirGlyphsColoursAndCursor) {
  Start();
  EXPECT_EQ(t().RowText(1, 1, 27), kHebrew);
  EXPECT_EQ(t().RowText(2, 1, 8), "╔═╗┌─┐▬■");
  EXPECT_EQ(t().RowText(2, 11, 43), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");
  // A story line full of escape sequences neither clears, moves nor retitles: glyphs only.
  EXPECT_EQ(t().RowText(5, 1, 25), "←[2J←[H←]0;title•←[31mred");
  EXPECT_EQ(t().Output().find("title\x07"), std::string::npos);
  const int term_colour[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) {
    const PtyCell cell = t().Cell(1 + pc, 3);
    EXPECT_EQ(cell.glyph, static_cast<char32_t>('A' + pc));
    EXPECT_EQ(cell.foreground, term_colour[pc]) << "PC foreground " << pc;
    EXPECT_EQ(cell.background, 4) << "blue background";
    EXPECT_FALSE(cell.blink);
  }
  EXPECT_TRUE(t().Cell(17, 3).blink);
  EXPECT_EQ(t().Cell(17, 3).foreground, 15);
  for (int pc = 0; pc < 8; ++pc)
    EXPECT_EQ(t().Cell(1 + pc, 4).background, term_colour[pc]) << "PC background " << pc;
  EXPECT_EQ(t().CursorColumn(), 3);
  EXPECT_EQ(t().CursorRow(), 7);
  EXPECT_TRUE(t().CursorVisible());
  EXPECT_EQ(t().CursorShape(), 1);  // block
  EXPECT_TRUE(t().CursorBlinking()) << "as the old card's cursor blinked";
  EXPECT_TRUE(t().AlternateScreen());
  EXPECT_TRUE(t().BidiSwitchedOff());
  EXPECT_TRUE(t().ModesRaw());
  // The BiDi switch goes after the alternate screen is entered and before the first clear.
  const std::string& out = t().Output();
  const auto alternate = out.find("\x1b[?1049h");
  const auto bidi = out.find("\x1b[8l");
  const auto clear = out.find("\x1b[2J");
  ASSERT_NE(alternate, std::string::npos);
  EXPECT_LT(alternate, bidi);
  EXPECT_LT(bidi, clear);
}

TEST_F(ProbeTest, KeysArriveAsTheirCodes) {
  Start();
  struct Case {
    const char* bytes;
    const char* shown;
  };
  std::vector<Case> cases = {
      {"\x1b[A", "key 0 72"},  {"\x1b[B", "key 0 80"},  {"\x1bOD", "key 0 75"},
      {"\x1b[C", "key 0 77"},  {"\x1bOP", "key 0 59"},  {"\x1b[21~", "key 0 68"},
      {"\x1b[3~", "key 0 83"}, {"\x1b[5~", "key 0 73"}, {"\x1b[H", "key 0 71"},
      {"\x1b", "key 27"},      {"\r", "key 13"},        {"\x7f", "key 8"},
      {"\x03", "key 3"},       {"א", "key 128"},        {"ת", "key 154"},
      {"€z", "key 122"},       {"V", "key 86"},
  };
  // With Shift, Ctrl or Alt held, a key acts as the plain key.
  const std::vector<Case> held = {
      {"\x1b[1;2A", "key 0 72"}, {"\x1b[1;5C", "key 0 77"},  {"\x1b[1;3D", "key 0 75"},
      {"\x1b[1;2P", "key 0 59"}, {"\x1b[15;2~", "key 0 63"}, {"\x1b[20;5~", "key 0 67"},
      {"\x1b[3;5~", "key 0 83"}, {"\x1b[1;2H", "key 0 71"},
  };
  cases.insert(cases.end(), held.begin(), held.end());
  for (const Case& c : cases) {
    t().Send("1");
    ASSERT_TRUE(t().WaitForText("key 49")) << "before " << c.shown;
    const auto start = std::chrono::steady_clock::now();
    t().Send(c.bytes);
    EXPECT_TRUE(t().WaitForText(c.shown, 2000)) << c.shown << ": row shows " << t().RowText(20);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(500)) << c.shown;
  }
  // Ctrl-C was a key, not an end.
  EXPECT_FALSE(t().Exited());
}

TEST_F(ProbeTest, EveryEndGivesTheTerminalBack) {
  struct Case {
    const char* name;
    const char* key;  // typed, or nullptr for the signal
    int signal_number;
    int exit_code;
    const char* message;  // on the restored screen
  };
  const std::vector<Case> cases = {
      {"normal end", "q", 0, 0, "probe says goodbye"},
      {"halt", "h", 0, 7, "probe halted"},
      {"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM, nullptr},
      {"SIGINT", nullptr, SIGINT, 128 + SIGINT, nullptr},
      {"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP, nullptr},
      {"SIGQUIT", nullptr, SIGQUIT, 128 + SIGQUIT, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    if (c.key != nullptr) t().Send(c.key);
    if (c.signal_number != 0) t().Signal(c.signal_number);
    ASSERT_TRUE(t().WaitExit());
    EXPECT_EQ(t().TermSignal(), 0);
    EXPECT_EQ(t().ExitCode(), c.exit_code);
    EXPECT_TRUE(t().CursorShapeRestored()) << t().CursorShape() << " " << t().CursorBlinking();
    ExpectHandedBack();
    if (c.message != nullptr) {
      EXPECT_TRUE(t().ScreenContains(c.message));
    }
  }
}

TEST_F(ProbeTest, CrashSignalsGiveTheTerminalBackAndStillKill) {
  struct Case {
    const char* name;
    const char* key;
    int signal_number;
  };
  const std::vector<Case> cases = {
      {"SIGSEGV", nullptr, SIGSEGV},
      {"SIGBUS", nullptr, SIGBUS},
      {"SIGFPE", nullptr, SIGFPE},
      {"abort", "a", SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    if (c.key != nullptr) t().Send(c.key);
    if (c.key == nullptr) t().Signal(c.signal_number);
    ASSERT_TRUE(t().WaitExit());
    EXPECT_EQ(t().TermSignal(), c.signal_number);
    ExpectHandedBack();
  }
}

TEST_F(ProbeTest, SignalEndsTheGameDuringADelay) {
  Start();
  t().Send("s");
  ASSERT_TRUE(t().WaitForText("sleeping"));
  const auto start = std::chrono::steady_clock::now();
  t().Signal(SIGTERM);
  ASSERT_TRUE(t().WaitExit(2000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(t().ExitCode(), 128 + SIGTERM);
  ExpectHandedBack();
}

TEST_F(ProbeTest, StopFromOutsideGivesBackAndContinueRedraws) {
  Start();
  t().Signal(SIGTSTP);
  ASSERT_TRUE(t().WaitStopped());
  t().Pump(50);
  EXPECT_FALSE(t().AlternateScreen());
  EXPECT_TRUE(t().ModesRestored());
  EXPECT_TRUE(t().BidiRestored());
  t().Signal(SIGCONT);
  ASSERT_TRUE(t().WaitUntil([&] { return t().AlternateScreen() && t().ScreenContains(kHebrew); }));
  t().WaitQuiet(50);
  EXPECT_EQ(t().RowText(1, 1, 27), kHebrew);
  EXPECT_EQ(t().RowText(25, 1, 11), "probe ready");
  EXPECT_TRUE(t().ModesRaw());
  EXPECT_EQ(t().CursorColumn(), 3);
  EXPECT_EQ(t().CursorRow(), 7);
  t().Send("q");
  ASSERT_TRUE(t().WaitExit());
  EXPECT_EQ(t().ExitCode(), 0);
  ExpectHandedBack();
}

TEST_F(ProbeTest, TerminalClosingEndsTheGame) {
  Start();
  t().HangUp();
  ASSERT_TRUE(t().WaitExit(3000));
  EXPECT_EQ(t().ExitCode(), 128 + SIGHUP) << "signal " << t().TermSignal();
}

TEST_F(ProbeTest, FortyColumnsInTheMiddleAndTheCursor) {
  Start();
  t().Send("f");
  ASSERT_TRUE(t().WaitForText("forty"));
  t().WaitQuiet(50);
  EXPECT_EQ(t().Cell(21, 1).glyph, U'L');
  EXPECT_EQ(t().Cell(21, 1).background, 4);
  EXPECT_EQ(t().Cell(60, 25).glyph, U'R');
  EXPECT_EQ(t().Cell(20, 1).background, 0);
  EXPECT_EQ(t().Cell(61, 25).background, 0);
  EXPECT_EQ(t().RowText(12, 21, 25), "forty");
  EXPECT_EQ(t().CursorColumn(), 25);
  EXPECT_EQ(t().CursorRow(), 3);
  t().Send("i");
  EXPECT_TRUE(t().WaitUntil([&] { return !t().CursorVisible(); }));
  t().Send("b");
  EXPECT_TRUE(t().WaitUntil([&] { return t().CursorVisible() && t().CursorColumn() == 30; }));
  EXPECT_EQ(t().CursorRow(), 5);
  EXPECT_EQ(t().CursorShape(), 1);
}

TEST_F(ProbeTest, SmallTerminalSaysSoAndGrowingBackRestores) {
  Start();
  t().Resize(60, 20);
  ASSERT_TRUE(t().WaitForText("80x25"));
  EXPECT_TRUE(t().ScreenContains("60x20"));
  t().Resize(80, 25);
  ASSERT_TRUE(t().WaitForText(kHebrew));
  t().WaitQuiet(50);
  EXPECT_EQ(t().RowText(2, 1, 8), "╔═╗┌─┐▬■");
  EXPECT_EQ(t().Cell(5, 3).foreground, 1);
  EXPECT_EQ(t().CursorColumn(), 3);
  EXPECT_EQ(t().CursorRow(), 7);
  EXPECT_TRUE(t().CursorVisible());
  t().Resize(100, 31);
  ASSERT_TRUE(t().WaitUntil([&] { return t().RowText(4, 11, 37) == kHebrew; }));
  EXPECT_EQ(t().CursorColumn(), 13);
  EXPECT_EQ(t().CursorRow(), 10);
}

TEST_F(ProbeTest, WaitingCostsNoCpuAndAChangeCostsFewBytes) {
  Start();
  const double before = t().CpuSeconds();
  t().Pump(1000);
  EXPECT_LT(t().CpuSeconds() - before, 0.05) << "CPU over a second of waiting for a key";
  t().Send("s");
  ASSERT_TRUE(t().WaitForText("sleeping"));
  const double sleeping = t().CpuSeconds();
  t().Pump(1000);
  EXPECT_LT(t().CpuSeconds() - sleeping, 0.05) << "CPU over a second of a delay";
  ASSERT_TRUE(t().WaitForText("slept", 5000));
  t().WaitQuiet(50);
  t().MarkOutput();
  t().Send("x");
  ASSERT_TRUE(t().WaitUntil([&] { return t().Cell(30, 10).glyph == U'ש'; }));
  t().WaitQuiet(50);
  EXPECT_LT(t().OutputSinceMark(), 200U);
  EXPECT_EQ(t().Cell(30, 10).foreground, 10);
}

// A terminal that says it is 5000x5000 costs no gigabytes, and the game still answers.
TEST_F(ProbeTest, AbsurdlyLargeTerminalStaysCheapAndAnswers) {
  Start();
  t().ReportSize(5000, 5000);
  t().Pump(1000);
  t().Resize(80, 25);
  t().Send("x");
  ASSERT_TRUE(t().WaitUntil([&] { return t().Cell(30, 10).glyph == U'ש'; }, 5000));
  EXPECT_LT(t().PeakKilobytes(), 500'000);
}

// Without an alternate screen the terminal keeps what it showed last: the blank of the end.
TEST_F(ProbeTest, TerminalWithoutAlternateScreenKeepsTheBlankOfTheEnd) {
  PtyOptions options;
  options.environment = {"TERM=vt100"};
  Start(options);
  t().Send("e");
  ASSERT_TRUE(t().WaitExit());
  EXPECT_EQ(t().ExitCode(), 0);
  EXPECT_FALSE(t().ScreenContains("probe ready"));
  EXPECT_TRUE(t().ModesRestored());
}

// The switches of every terminal the game knows, as the game turns reordering off and on again.
struct Switch {
  const char* off;
  const char* on;
};
constexpr Switch kVteSwitch = {"\x1b[8l", "\x1b[8h"};
constexpr Switch kKonsoleSwitch = {"\x1b]50;BidiRenderingEnabled=false\x07",
                                   "\x1b]50;BidiRenderingEnabled=true\x07"};
constexpr Switch kMltermSwitch = {"\x1b]5379;use_ctl=false\x07", "\x1b]5379;use_ctl=true\x07"};

// A switch as tmux passes it to the terminal outside: in a DCS, every Esc doubled.
std::string ThroughTmux(const char* bytes) {
  std::string out = "\x1bPtmux;";
  for (const char* c = bytes; *c != '\0'; ++c) {
    if (*c == '\x1b') out += '\x1b';
    out += *c;
  }
  return out + "\x1b\\";
}

// mlterm keeps the reordering of what it showed last: every switch must be back on before the
// alternate screen is left, at every end, and off again before the first clear.
TEST_F(ProbeTest, EverySwitchIsBackBeforeTheAlternateScreenIsLeft) {
  struct Case {
    const char* name;
    const char* key;
    int signal_number;
  };
  const std::vector<Case> cases = {
      {"normal end", "q", 0},
      {"SIGTERM", nullptr, SIGTERM},
      {"crash", nullptr, SIGSEGV},
      {"stop", nullptr, SIGTSTP},
  };
  PtyOptions options;
  options.environment = {"KONSOLE_VERSION=221203", "MLTERM=3.9.0",
                         "TMUX=/tmp/tmux-0/default,1234,0"};
  std::vector<std::pair<std::string, std::string>> switches;
  for (const Switch& s : {kVteSwitch, kKonsoleSwitch, kMltermSwitch}) {
    switches.emplace_back(s.off, s.on);
    switches.emplace_back(ThroughTmux(s.off), ThroughTmux(s.on));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(options);
    if (c.key != nullptr) t().Send(c.key);
    if (c.signal_number != 0) t().Signal(c.signal_number);
    if (c.signal_number == SIGTSTP) {
      ASSERT_TRUE(t().WaitStopped());
      t().Pump(50);
    } else {
      ASSERT_TRUE(t().WaitExit());
    }
    const std::string& out = t().Output();
    const auto entered = out.find("\x1b[?1049h");
    const auto first_clear = out.find("\x1b[2J");
    const auto left = out.rfind("\x1b[?1049l");
    ASSERT_NE(entered, std::string::npos);
    ASSERT_NE(left, std::string::npos);
    for (const auto& [off, on] : switches) {
      SCOPED_TRACE(testing::PrintToString(on));
      const auto off_at = out.find(off);
      ASSERT_NE(off_at, std::string::npos);
      EXPECT_GT(off_at, entered);
      EXPECT_LT(off_at, first_clear);
      const auto on_at = out.rfind(on);
      ASSERT_NE(on_at, std::string::npos);
      EXPECT_LT(on_at, left) << "turned back on after the alternate screen was left";
    }
    // VTE takes the switch only into rows begun after it, and tmux draws over the rows the
    // terminal outside has: the switch also goes to each of them, the last one among them.
    const auto every_row_off = out.find("\x1b\x1b[100;1H\x1b\x1b[8l");
    ASSERT_NE(every_row_off, std::string::npos);
    EXPECT_LT(every_row_off, first_clear);
    const auto every_row_on = out.rfind("\x1b\x1b[100;1H\x1b\x1b[8h");
    ASSERT_NE(every_row_on, std::string::npos);
    EXPECT_LT(every_row_on, left);
    EXPECT_FALSE(t().AlternateScreen());
  }
}

// A terminal that says whether it reorders gets back what it said; one that cannot say (libvterm
// here, like xterm and mlterm) gets reordering switched on, as most terminals start.
TEST_F(ProbeTest, ReorderingComesBackAsTheTerminalHadIt) {
  struct Case {
    int answer;  // 0: no answer of its own
    bool on_at_end;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{0, true}}) {
    for (const int signal_number : {0, SIGSEGV}) {
      SCOPED_TRACE("answer " + std::to_string(c.answer) + " signal " +
                   std::to_string(signal_number));
      PtyOptions options;
      options.bidi_mode_answer = c.answer;
      Start(options);
      if (signal_number == 0) {
        t().Send("q");
      } else {
        t().Signal(signal_number);
      }
      ASSERT_TRUE(t().WaitExit());
      const std::string& out = t().Output();
      EXPECT_NE(out.find("\x1b[8$p"), std::string::npos) << "the terminal was not asked";
      EXPECT_EQ(out.find("\x1bPtmux;"), std::string::npos) << "wrapped for tmux outside it";
      const auto off = out.rfind(kVteSwitch.off);
      ASSERT_NE(off, std::string::npos);
      EXPECT_EQ(out.find(kVteSwitch.on, off) != std::string::npos, c.on_at_end);
      EXPECT_TRUE(t().ModesRestored());
    }
  }
}

// 80x24 is where many terminals open. The game asks those that grow on request (VTE, mlterm) for
// the row it lacks, in the alternate screen, and then goes by the size the terminal really has;
// Konsole and tmux are never asked (Konsole grows the pseudo-terminal but not its window).
TEST(ProbeSize, AskedToGrowOnlyWhereThatWorks) {
  struct Case {
    std::vector<std::string> environment;
    bool asked;
  };
  const std::vector<Case> cases = {
      {{"VTE_VERSION=7006"}, true},
      {{"MLTERM=3.9.0"}, true},
      {{}, false},
      {{"XTERM_VERSION=XTerm(379)"}, false},
      {{"VTE_VERSION=7006", "KONSOLE_VERSION=221203"}, false},
      {{"KONSOLE_VERSION=221203"}, false},
      {{"VTE_VERSION=7006", "TMUX=/tmp/tmux-0/default,1234,0"}, false},
  };
  for (const Case& c : cases) {
    std::string name;
    for (const std::string& e : c.environment) name += e + " ";
    SCOPED_TRACE(name);
    PtyOptions options;
    options.binary = ZIMRONA_PROBE;
    options.environment = c.environment;
    options.rows = 24;
    options.grows_on_request = true;
    PtyTerminal t(options);
    ASSERT_TRUE(t.WaitUntil(
        [&] { return t.ScreenContains("probe ready") || t.ScreenContains("This one is 80x24"); }));
    t.WaitQuiet(50);
    const std::string& out = t.Output();
    const auto request = out.find("\x1b[8;25;80t");
    EXPECT_EQ(request != std::string::npos, c.asked);
    if (c.asked) {
      // In the alternate screen, so the shell's lines and cursor stay where they were.
      EXPECT_LT(out.find("\x1b[?1049h"), request);
      EXPECT_TRUE(t.ScreenContains("probe ready"));
      EXPECT_EQ(t.RowText(1, 1, 27), kHebrew);
    } else {
      EXPECT_TRUE(t.ScreenContains("80x25")) << t.RowText(12);
      t.Resize(80, 25);  // keys wait for a terminal large enough
      ASSERT_TRUE(t.WaitForText("probe ready"));
    }
    t.Send("q");
    ASSERT_TRUE(t.WaitExit());
    EXPECT_EQ(t.ExitCode(), 0);
  }
}

// A terminal asked to grow that stays small shows the size message at once after a short wait.
TEST(ProbeSize, ATerminalThatDoesNotGrowGetsTheMessage) {
  PtyOptions options;
  options.binary = ZIMRONA_PROBE;
  options.environment = {"VTE_VERSION=7006"};
  options.rows = 24;
  PtyTerminal t(options);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(t.WaitForText("This one is 80x24"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  t.Resize(80, 25);
  EXPECT_TRUE(t.WaitForText("probe ready"));
}

// The Linux console has no alternate screen: the blank of the end is the terminal's own colours,
// not white on black, so a light terminal keeps no black block above the prompt.
TEST_F(ProbeTest, TheBlankOfTheEndIsInTheTerminalsOwnColours) {
  PtyOptions options;
  options.environment = {"TERM=linux"};
  Start(options);
  t().Send("e");
  ASSERT_TRUE(t().WaitExit());
  EXPECT_EQ(t().ExitCode(), 0);
  EXPECT_FALSE(t().ScreenContains("probe ready"));
  int coloured = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const PtyCell cell = t().Cell(column, row);
      if (cell.background != -1 || cell.foreground != -1 || cell.glyph != U' ') ++coloured;
    }
  }
  EXPECT_EQ(coloured, 0) << "cells not blank in the default colours";
  EXPECT_TRUE(t().ModesRestored());
}

// VTE takes a reordering switch into the row under the cursor only when the cursor is at the row's
// start, and into the rows begun after it; ED 0 (the Linux console's clear) keeps the rows it
// clears. The rows (1-based) where the switch came with the cursor at their start, in the output
// replayed on a screen of the given size up to its byte `until`.
std::set<int> RowsSwitchedAtTheirStart(const std::string& out, const std::string& sequence,
                                       std::size_t until, int rows = 25, int columns = 80) {
  VTerm* vt = vterm_new(rows, columns);
  vterm_set_utf8(vt, 1);
  VTermState* state = vterm_obtain_state(vt);
  vterm_state_reset(state, 1);
  std::set<int> switched;
  std::size_t fed = 0;
  for (auto at = out.find(sequence); at != std::string::npos && at < until;
       at = out.find(sequence, at + 1)) {
    vterm_input_write(vt, out.data() + fed, at - fed);
    fed = at;
    VTermPos pos{};
    vterm_state_get_cursorpos(state, &pos);
    if (pos.col == 0) switched.insert(pos.row + 1);
  }
  vterm_free(vt);
  return switched;
}

// The Linux console's terminfo has no alternate screen: in GNOME Terminal the game draws over rows
// the terminal already had (the shell's), and the top row, the passage's title, came out mirrored.
// Every row gets the switch at its start before anything is drawn, and back at the end.
TEST_F(ProbeTest, WithoutAnAlternateScreenEveryRowIsSwitched) {
  PtyOptions options;
  options.environment = {"TERM=linux"};
  Start(options);
  const std::string drawn = t().Output();
  const auto first_clear = drawn.find("\x1b[J");
  ASSERT_NE(first_clear, std::string::npos);
  std::set<int> every_row;
  for (int row = 1; row <= 25; ++row) every_row.insert(row);
  EXPECT_EQ(RowsSwitchedAtTheirStart(drawn, "\x1b[8l", first_clear), every_row);
  // The Hebrew row the probe drew reads as it did with an alternate screen.
  EXPECT_EQ(t().RowText(1, 1, 27), kHebrew);
  const auto cursor_column = t().CursorColumn(), cursor_row = t().CursorRow();
  EXPECT_EQ(cursor_column, 3);  // saved and restored around the rows
  EXPECT_EQ(cursor_row, 7);
  const std::size_t before_end = t().Output().size();
  t().Send("q");
  ASSERT_TRUE(t().WaitExit());
  const std::string& out = t().Output();
  const auto back_on = RowsSwitchedAtTheirStart(out, "\x1b[8h", out.size());
  EXPECT_EQ(back_on, every_row);
  EXPECT_GT(out.rfind("\x1b[8h"), before_end);
  EXPECT_TRUE(t().BidiRestored());
}

TEST(ProbeWithoutTerminal, TerminalThatCannotPlaceTheCursorRefusesToStart) {
  PtyOptions options;
  options.binary = ZIMRONA_PROBE;
  options.environment = {"TERM=dumb"};
  PtyTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitExit());
  EXPECT_EQ(terminal.ExitCode(), 1);
  EXPECT_TRUE(terminal.WaitForText("cannot place", 1000));
  EXPECT_TRUE(terminal.ModesRestored());
}

TEST(ProbeWithoutTerminal, StdinNotATerminalRefusesToStart) {
  PtyOptions options;
  options.binary = ZIMRONA_PROBE;
  options.stdin_not_terminal = true;
  PtyTerminal terminal(options);
  ASSERT_TRUE(terminal.WaitExit());
  EXPECT_EQ(terminal.ExitCode(), 1);
  EXPECT_TRUE(terminal.WaitForText("needs a terminal", 1000));
  EXPECT_FALSE(terminal.AlternateScreen());
}

}  // namespace

namespace {

// A C or POSIX locale still draws Hebrew and frames: the codeset falls back to UTF-8.
TEST(ProbeLocale, PlainCLocaleStillShowsHebrewAndFrames) {
  for (const char* locale : {"LC_ALL=C", "LC_ALL=POSIX"}) {
    SCOPED_TRACE(locale);
    PtyOptions options;
    options.binary = ZIMRONA_PROBE;
    options.environment = {locale, "LANG=C"};
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitForText("probe ready"));
    terminal.WaitQuiet(50);
    EXPECT_EQ(terminal.RowText(1, 1, 27), kHebrew);
    EXPECT_EQ(terminal.RowText(2, 1, 8), "╔═╗┌─┐▬■");
    terminal.Send("q");
    ASSERT_TRUE(terminal.WaitExit());
    EXPECT_EQ(terminal.ExitCode(), 0);
  }
}

}  // namespace
