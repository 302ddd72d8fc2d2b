// The settings screen in a real terminal: open it, open a list, start a game and leave the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/screen_order.h"
#include "support/temp_folder.h"

namespace {

// A folder of its own with the bundled story file.
class GameFolder : public TempFolder {
 public:
  GameFolder() { CopyFromSource("data/stories.dat"); }
};

TEST(MenusEndToEnd, OpenAListStartAGameAndLeave) {
  GameFolder folder;
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.path();
  PtyTerminal t(options);

  ASSERT_TRUE(t.WaitForText("\"Zimrona\"", 5000)) << t.RowText(2);
  // The keys of the hint line, as the screen shows them left to right.
  EXPECT_TRUE(t.WaitForText(ScreenOrder("↑↓ - עבור סעיף"))) << t.RowText(25);
  EXPECT_EQ(t.RowText(6, 10, 10), "┌");

  t.Send("\r");  // the topic list
  ASSERT_TRUE(t.WaitUntil([&] {
    return t.RowText(4, 19, 19) == "┌" && t.RowText(4, 62, 62) == "┐";
  })) << t.RowText(4);
  EXPECT_TRUE(t.ScreenContains(ScreenOrder("↑↓ - הזזת סמן")));
  t.Send("\x1b");  // closes the list, the topic kept
  ASSERT_TRUE(t.WaitUntil([&] { return t.RowText(4, 19, 19) == " "; })) << t.RowText(4);

  t.Send("v");  // the start key: the play screen in 40 columns
  ASSERT_TRUE(t.WaitUntil([&] { return !t.ScreenContains("\"Zimrona\""); }, 5000)) << t.RowText(2);
  EXPECT_TRUE(t.WaitForText(ScreenOrder("ניקוד:"))) << "the score line";
  t.WaitQuiet(100);

  t.Send("\x1b");  // the end menu, then its last item: leave the game
  ASSERT_TRUE(t.WaitForText(ScreenOrder("יציאה מן המשחק"))) << t.RowText(16);
  t.Send("\x1b[B");
  t.WaitQuiet(100);
  t.Send("\r");
  ASSERT_TRUE(t.WaitExit(5000));
  EXPECT_EQ(t.ExitCode(), 0);
  EXPECT_TRUE(t.ModesRestored());
}

}  // namespace

namespace {

// Every cell of the screen: glyph, colours and attributes, as one text to compare.
std::string Snapshot(const PtyTerminal& t) {
  std::string all;
  for (int row = 1; row <= 25; ++row) {
    all += t.RowText(row) + "\n";
    for (int column = 1; column <= 80; ++column) {
      const PtyCell cell = t.Cell(column, row);
      all += std::to_string(cell.foreground) + "/" + std::to_string(cell.background) +
             (cell.bold ? "b" : "") + (cell.blink ? "k" : "") + " ";
    }
    all += "\n";
  }
  return all;
}

// The game draws only what changed since its last drawing; after every kind of screen change the
// terminal must show exactly what a drawing from nothing shows (a stop and continue redraws all).
TEST(MenusEndToEnd, WhatIsDrawnPieceByPieceIsWhatAFullDrawingShows) {
  GameFolder folder;
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.path();
  options.environment = {"LIMKOS=1"};  // silent: every letter is written at once
  PtyTerminal t(options);
  ASSERT_TRUE(t.WaitForText("\"Zimrona\"", 5000));
  // Lists, the strip, play with right and wrong letters and arrows, the end menu, the 80-column
  // screen again, the help over it. A step waits until the game has answered its keys; where the
  // answer is only complete once a text shows (the settings screen is built after two pauses of
  // its own), the step names that text in reading order.
  struct Step {
    const char* keys;
    const char* shows = nullptr;
    bool draws = true;  // false: the keys change nothing on the screen
  };
  const Step steps[] = {
      {"\r", "בחר את הנושא:"},
      {"\x1b[B"},
      {"\r"},
      {"\x1b[B"},
      {"\r"},
      {"\x1b[B"},
      {"\r"},
      {"\x1b[C", nullptr, false},  // the strip is at its end already
      {"\r"},
      {"v"},
      {"a"},
      {"\x1b[D"},
      {"b"},
      {"\x1b[A", nullptr, false},  // no hidden letter above the first line
      {"c"},
      {"ש"},
      {"d"},
      {"\x1b", "יציאה מן המשחק"},
      {"\x1b[A"},
      {"\r", "\"Zimrona\""},  // back to the settings screen
      {"\x1bOP", "דף 1"},
      {"\r", "דף 2"},
      {"\r", "דף 3"},
      {"\x1b"},
      {"v"},
      {"e"},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("after step " + std::to_string(i));
    const Step& step = steps[i];
    t.MarkOutput();
    t.Send(step.keys);
    if (step.shows != nullptr) {
      ASSERT_TRUE(t.WaitForText(ScreenOrder(step.shows)));
    }
    ASSERT_TRUE(t.WaitAnswered(step.draws));
    const std::string drawn = Snapshot(t);
    t.Signal(SIGSTOP);
    ASSERT_TRUE(t.WaitStopped());
    t.MarkOutput();
    t.Signal(SIGCONT);
    ASSERT_TRUE(t.WaitAnswered(true));
    EXPECT_EQ(Snapshot(t), drawn);
  }
}

}  // namespace

namespace {

// The first line where two snapshots differ, or empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) {
      const auto end_a = a.find('\n', i), end_b = b.find('\n', i);
      return a.substr(line_start, end_a - line_start) + "\n  instead of\n" +
             b.substr(line_start, end_b - line_start);
    }
    if (a[i] == '\n') line_start = i + 1;
  }
  return a.size() == b.size() ? "" : "different lengths";
}

PtyOptions GameIn(const GameFolder& folder, int rows) {
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.path();
  options.environment = {"LIMKOS=1"};
  options.rows = rows;
  return options;
}

// Keys typed while the size message shows never reach the game: grown to 80x25, the settings
// screen is exactly as a fresh start shows it.
TEST(MenusEndToEnd, KeysWaitForATerminalLargeEnough) {
  GameFolder folder;
  PtyTerminal fresh(GameIn(folder, 25));
  ASSERT_TRUE(fresh.WaitForText("\"Zimrona\"", 5000));
  fresh.WaitQuiet(150);

  PtyTerminal t(GameIn(folder, 24));
  ASSERT_TRUE(t.WaitForText("This one is 80x24", 5000)) << t.RowText(12);
  // A list opened, an entry chosen, a game started and left, the quit question answered.
  for (const char* keys : {"\r", "\x1b[B", "\r", "v", "\x1b", "\x1b[B", "\r", "\x1b", "f"}) {
    t.Send(keys);
    t.WaitQuiet(60);
  }
  EXPECT_FALSE(t.Exited());
  t.Resize(80, 25);
  ASSERT_TRUE(t.WaitForText("\"Zimrona\""));
  t.WaitQuiet(150);
  EXPECT_EQ(FirstDifference(Snapshot(t), Snapshot(fresh)), "");
  EXPECT_EQ(t.CursorVisible(), fresh.CursorVisible());
  EXPECT_FALSE(t.Exited());
}

// Most terminals send Alt with a key as Esc and the key: that is one key, of a kind the old
// keyboard gave no code for, and nothing happens. Esc alone still opens the quit question at once.
TEST(MenusEndToEnd, AltWithALetterIsIgnoredAndEscAloneAsksToQuit) {
  GameFolder folder;
  PtyTerminal t(GameIn(folder, 25));
  ASSERT_TRUE(t.WaitForText("\"Zimrona\"", 5000));
  t.WaitQuiet(150);
  const std::string settings = Snapshot(t);
  for (const char* alt : {"\x1bx", "\x1bv", "\x1b\xd7\xa9",
                          "\x1b"
                          "1"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(alt)));
    t.Send(alt);
    t.WaitQuiet(150);
    EXPECT_EQ(FirstDifference(Snapshot(t), settings), "");
  }
  const auto start = std::chrono::steady_clock::now();
  t.Send("\x1b");
  ASSERT_TRUE(t.WaitForText(ScreenOrder("מהמשחק"), 2000)) << t.RowText(13);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace
