// The end messages laid out on the window's screen: grey on black from the top left, wrapped at 80
// columns, the last 24 lines when there are more, a Hebrew folder's name reading right to left.
#include "host/window/private/end_message_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Row(const EndMessageScreen& screen, int row) {
  std::string text;
  for (int column = 0; column < 80; ++column)
    text.push_back(
        static_cast<char>(screen.cells[static_cast<std::size_t>(2 * ((row - 1) * 80 + column))]));
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(EndMessageScreen, MessagesStandFromTheTopLeftInGreyOnBlack) {
  struct Case {
    const char* name;
    std::vector<std::string> messages;
    std::vector<std::string> rows;  // from row 1, as the screen stores them
    int cursor_row;
  };
  const std::string long_message(200, 'x');
  std::vector<std::string> many;
  for (int i = 1; i <= 30; ++i) many.push_back("line " + std::to_string(i));
  const Case cases[] = {
      {"one", {"stories.dat: no such file in /tmp/a"}, {"stories.dat: no such file in /tmp/a"}, 2},
      {"two",
       {"teacher.def: read error (I/O error 100)", "ERROR!"},
       {"teacher.def: read error (I/O error 100)", "ERROR!"},
       3},
      // A folder's Hebrew name (kaf yod tav he, space, gimel) stands as it reads, right to left.
      {"a Hebrew folder",
       {"stories.dat: no such file in /home/\u05DB\u05D9\u05EA\u05D4 \u05D2/x"},
       {"stories.dat: no such file in /home/\x82 \x84\x9A\x89\x8B/x"},
       2},
      {"wrapped",
       {long_message},
       {std::string(80, 'x'), std::string(80, 'x'), std::string(40, 'x')},
       4},
      {"a character the code page lacks", {"\u20AC5"}, {"?5"}, 2},
      {"an empty message", {""}, {""}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EndMessageScreen screen = LayOutEndMessages(c.messages);
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(Row(screen, static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
    for (int row = static_cast<int>(c.rows.size()) + 1; row <= 25; ++row)
      EXPECT_EQ(Row(screen, row), "") << "row " << row;
    EXPECT_EQ(screen.cursor_row, c.cursor_row);
    for (std::size_t i = 1; i < screen.cells.size(); i += 2) ASSERT_EQ(screen.cells[i], 0x07);
  }
  // More lines than the screen holds below its cursor: the last 24.
  const EndMessageScreen screen = LayOutEndMessages(many);
  EXPECT_EQ(Row(screen, 1), "line 7");
  EXPECT_EQ(Row(screen, 24), "line 30");
  EXPECT_EQ(screen.cursor_row, 25);
}

}  // namespace
