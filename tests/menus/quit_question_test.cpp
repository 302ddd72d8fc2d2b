/*
 * Checks the question asked before quitting: which keys answer it, what it draws, and that the
 * screen beneath comes back unchanged. Each case fills the screen with rows of letters, scripts
 * its keys and calls AskQuit, then compares shots taken before the question, at the last key read
 * and after the answer.
 */
#include "menus/quit_question.h"

#include <gtest/gtest.h>

#include "menu_fixture.h"

namespace {

class QuitQuestionTest : public MenuTest {};

TEST_F(QuitQuestionTest, AnswersAndTheScreenPutBack) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> keys;
    bool yes;
  };
  const Case cases[] = {
      {"F", {'F'}, true},
      {"f", {'f'}, true},
      {"kaf", {0x8B}, true},
      {"K", {'K'}, false},
      {"k", {'k'}, false},
      {"lamed", {0x8C}, false},
      {"Esc", {KeyEsc}, false},
      {"other keys wait", {'y', 'n', 'Y', KeyEnter, KeyF1, ' ', 'k'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetRooms();
    HeadlessScreen screen;
    SetForeground(3);
    SetBackground(4);
    for (int row = 1; row <= 25; ++row) {
      MoveCursor(1, row);
      ConsoleWrite(std::string(79, static_cast<char>('a' + row)));  // 80 would scroll at row 25
    }
    const ScreenShot before = HeadlessConsole::Shot();
    AddGameKeys(screen.console(), c.keys);
    EXPECT_EQ(AskQuit(), c.yes);
    EXPECT_TRUE(screen.console().ScriptDone());
    // The last scripted key is the deciding one; Esc answers no but stays readable as KeyEsc,
    // while K and lamed both become KeyNo.
    EXPECT_EQ(LastKey, c.yes ? KeyYes : (c.keys.back() == KeyEsc ? KeyEsc : KeyNo));
    EXPECT_TRUE(SameCells(before, HeadlessConsole::Shot()));
    const ScreenShot& asked = screen.console().ShotsAtKeys().back();
    EXPECT_EQ(ReadingUtf8(asked.Row(12, 27, 52)), "מעוניין לצאת מהמשחק? (כ\\ל)");
    EXPECT_EQ(asked.Attribute(27, 12), 0x1F);
    EXPECT_EQ(asked.Char(21, 10), 0xDA);
    EXPECT_EQ(asked.Char(59, 14), 0xD9);
    EXPECT_EQ(asked.Row(11, 22, 58), std::string(37, ' '));
    // The box's left edge is column 21, so column 20 must still show row 12's fill letter, 'm'.
    EXPECT_EQ(asked.Char(20, 12), 'a' + 12);
  }
}

}  // namespace
