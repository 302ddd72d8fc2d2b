/*
 * Checks the reordering that turns Hebrew text from reading order into the left to right order of
 * screen cells. One table of text pairs is used in both directions: Heb must turn the reading form
 * into the screen form, and VisualOrder must turn the screen form back. A last test feeds
 * VisualOrder short byte strings that isolate the runs, glyphs and brackets it treats specially.
 */
#include "ui/visual_order.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp862.h"

namespace {

// A text exactly as it stands on the screen, left to right, without any reordering.
std::string Screen(std::string_view utf8_left_to_right) {
  auto bytes = Cp862FromUtf8(utf8_left_to_right);
  // A function that returns a value cannot use the ASSERT macros, so a failed conversion is
  // recorded here and the test goes on with an empty string.
  EXPECT_TRUE(bytes.has_value()) << utf8_left_to_right;
  return bytes.value_or("");
}

// Both texts are UTF-8, and the first character stored in screen is the leftmost cell. An editor
// with bidirectional display may show either field in another order than it is stored.
struct Case {
  const char* what;
  const char* reading;  // as the pupil reads it, right to left
  const char* screen;   // as the screen shows it, left to right
};

// The game's own texts with the forms the screen must show.
const Case kCases[] = {
    {"help page label", "דף ", " ףד"},
    {"score label", " ניקוד:  ", "  :דוקינ "},
    {"hint on a line", "↑↓ - עבור סעיף    <─┘ - בחירה", "הריחב - <─┘    ףיעס רובע - ↑↓"},
    {"hint in a list", "↑↓ - הזזת סמן    <─┘ - בחירה", "הריחב - <─┘    ןמס תזזה - ↑↓"},
    {"hint in the strip", "←→ - הזזת סמן    <─┘ - בחירה", "הריחב - <─┘    ןמס תזזה - ←→"},
    {"Esc piece", "    eSc - יציאה", "האיצי - eSc    "},
    {"start piece", "    ה - התחלת משחק", "קחשמ תלחתה - ה    "},
    {"help piece", "F1 - הסבר   ", "   רבסה - F1"},
    {"quit question", "מעוניין לצאת מהמשחק? (כ\\ל)", "(ל\\כ) ?קחשמהמ תאצל ןיינועמ"},
    {"replay question", "לשחק שוב? (כ\\ל)", "(ל\\כ) ?בוש קחשל"},
    {"example of the last letter", "מעוניי▬ לשח▬ בהשלמ▬ מסו▬ ז▬.", ".▬ז ▬וסמ ▬מלשהב ▬חשל ▬יינועמ"},
    {"example of inner letters", "מ▬▬▬▬▬ן ל▬▬ק ב▬▬▬▬ה מ▬▬ג ▬▬.", ".▬▬ ג▬▬מ ה▬▬▬▬ב ק▬▬ל ן▬▬▬▬▬מ"},
    {"last help line", "הקש Esc ליציאה.", ".האיציל Esc שקה"},
    {"help line with Enter", "הקש <─┘ להמשך או Esc ליציאה.", ".האיציל Esc וא ךשמהל <─┘ שקה"},
    {"trailing blanks lead", "עליך לנחש מהן האותיות החסרות ולהשלימן.     ",
     "     .ןמילשהלו תורסחה תויתואה ןהמ שחנל ךילע"},
    {"a number keeps its digits", "במשחק זה הוא 100.  ", "  .100 אוה הז קחשמב"},
    {"a numbered line", "2.  באיזה קטע (בכל נושא יש 9 קטעים).",
     ".(םיעטק 9 שי אשונ לכב) עטק הזיאב  .2"},
    {"box title", " באיזה סוג של השלמה ברצונך לשחק? ", " ?קחשל ךנוצרב המלשה לש גוס הזיאב "},
};

TEST(VisualOrder, TheGameTextsStandAsTheScreenShowsThem) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Heb(c.reading), Screen(c.screen));
  }
}

// Reversing twice restores a text only because runs such as 100 move whole and brackets are
// exchanged each time.
TEST(VisualOrder, IsItsOwnInverse) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VisualOrder(Screen(c.screen)), *Cp862FromUtf8(c.reading));
  }
}

TEST(VisualOrder, UnitsOfTheRule) {
  struct Unit {
    const char* what;
    std::string text;
    std::string expected;
  };
  // Literals are split after some hex escapes because an escape takes every hex digit that
  // follows: \xD9 directly before b would read as \xD9b. For the brackets, (a) reversed is )a(,
  // and exchanging each bracket gives (a) again.
  const Unit units[] = {
      {"empty", "", ""},
      {"Latin, digits and arrows form one run",
       "ab12\x18\x1B"
       " x",
       "x ab12\x18\x1B"},
      {"an Enter glyph is one unit",
       "a<\xC4\xD9"
       "b",
       "b<\xC4\xD9"
       "a"},
      {"half an Enter glyph is single characters",
       "<\xC4"
       "b",
       "b\xC4<"},
      {"brackets are exchanged", "(a)", "(a)"},
      {"a lone bracket turns", "\x80(", ")\x80"},
      {"hidden marks are single units", "\x16\x16\x8B", "\x8B\x16\x16"},
  };
  for (const Unit& u : units) {
    SCOPED_TRACE(u.what);
    EXPECT_EQ(VisualOrder(u.text), u.expected);
  }
}

}  // namespace
