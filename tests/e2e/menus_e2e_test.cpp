// The settings screen in a real terminal: open it, open a list, start a game and leave the game.
#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/screen_order.h"
#include "support/temp_folder.h"

namespace {

TEST(MenusEndToEnd, OpenAListStartAGameAndLeave) {
  TempFolder folder;
  folder.CopyFromSource("data/stories.dat");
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
  TempFolder folder;
  folder.CopyFromSource("data/stories.dat");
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
