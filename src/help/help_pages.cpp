#include "help/help_pages.h"

#include <span>
#include <string>
#include <string_view>

#include "music/tune_player.h"
#include "platform/colours.h"
#include "platform/crt.h"
#include "state/game_state.h"
#include "ui/boxes.h"
#include "ui/keys.h"
#include "ui/visual_order.h"

namespace {

constexpr int kLastPage = 6;

// One centred line of a page: its row, its colour, and the text in reading order. Trailing blanks
// are part of the text: stored in visual order they lead, and shift the line to the right.
struct HelpLine {
  int row;
  int colour;
  std::string_view text;
};

constexpr HelpLine kPage1[] = {
    {6, kYellow, "הסבר:"},                                        // Explanation:
    {10, kWhite, "במשחק זה מופיע על הצג קטע ובו חסרות אותיות."},  // a passage with letters left out
    {12, kWhite, "עליך לנחש מהן האותיות החסרות ולהשלימן.     "},  // guess them and fill them in
};

constexpr HelpLine kPage2[] = {
    {5, kWhite, "כדי להשלים אות חסרה, עליך להציב      "},  // to fill in a letter, put
    {7, kWhite, "את הסמן ' ' במלה שאתה מעוניין להשלים,"},  // the cursor ' ' on the word
    {9, kWhite, "ולהקיש אות שלדעתך היא המתאימה.       "},  // and type the letter that fits
    {13, kWhite, "אם האות שהקשת היא אכן האות המתאימה, היא תופיע      "},  // a right letter is shown
    {15, kWhite,
     "מיד במקום שרצית. אם היא איננה מתאימה - היא תכנס    "},  // at once; a wrong one goes
    {17, kWhite, "לתיבה שלמטה, ותשאר שם עד שתתחיל בהשלמה של מלה אחרת."},  // into the box below
};

constexpr HelpLine kPage3[] = {
    {8, kWhite, "מותר לך לנסות להשלים מלה אחרת, גם   "},    // you may try another word even
    {10, kWhite, "אם לא סיימת את הניחושים במלה הקודמת."},   // before finishing this one
    {14, kWhite, "כאשר תחזור למלה הקודמת, תחזורנה לתיבה"},  // going back brings its wrong
    {16, kWhite, "האותיות השגויות שהיו בה מקודם.       "},  // letters back into the box
};

constexpr HelpLine kPage4[] = {
    {6, kWhite, "בכל פעם שתצליח לנחש אות נכונה,    "},   // each right letter
    {8, kWhite, "מספר הנקודות שלך יגדל. כאשר תטעה -"},   // raises the points; a wrong
    {10, kWhite, "מספר הנקודות יישאר ללא שינוי.     "},  // one leaves them as they are
    {14, kWhite, "מספר הנקודות המירבי שניתן להשיג במשחק זה הוא 100.  "},  // 100 at most
    {18, kWhite, "המשחק מסתיים ברגע שהקטע מלא ואין עוד אותיות להשלים."},  // the end of a passage
};

constexpr HelpLine kPage5[] = {
    {5, kYellow, "בטרם תתחיל במשחק, יהיה עליך להחליט:"},  // before you start, decide:
    {7, kWhite, "1.  באיזה נושא אתה מעוניין (נתן לבחור בין טבע,               "},  // the topic
    {8, kWhite, "    מדע וטכנולוגיה, סיפורים ועוד).                           "},
    {10, kWhite, "2.  באיזה קטע אתה מעוניין (בכל נושא יש 9 קטעים שונים לבחירה)."},  // the passage
    {12, kWhite,
     "3.  באיזה סוג של השלמה אתה מעוניין (האם אתה מעוניין שרק האות "},  // the completion
    {13, kWhite, "    האחרונה בכל מלה תחסר? ששתי אותיות בכל מלה תחסרנה? וכו'). "},
    {15, kWhite, "4.  כמה ניחושים מותר יהיה לך לבצע בכל אות (ניתן לבחור בין    "},  // the guesses
    {16, kWhite, "    ניחוש אחד עד חמישה ניחושים. אם, למשל, תבחר באפשרות של    "},
    {17, kWhite, "    של שלושה ניחושים בכל אות, הרי שתמיד בטעות השלישית המחשב  "},
    {18, kWhite, "    ישלים את האות הנכונה... במקומך!).                        "},
};

constexpr HelpLine kPage6[] = {
    {12, kWhite, "אנו מאחלים לך..."},   // we wish you...
    {16, kYellow, "משחק נעים ומהנה!"},  // a pleasant and enjoyable game!
};

constexpr std::span<const HelpLine> kPages[kLastPage] = {kPage1, kPage2, kPage3,
                                                         kPage4, kPage5, kPage6};

constexpr std::string_view kGoOnOrLeave = "הקש <─┘ להמשך או Esc ליציאה.";
constexpr std::string_view kLeave = "הקש Esc ליציאה.";

// The play cursor, blinking white, on the blank between the two apostrophes of row 7.
void DrawCursorExample() {
  MoveCursor(48, 7);
  SetForeground(kWhite + kBlink);
  ConsoleWriteChar(0xDB);
}

// A wrong-letter box with two wrong guesses in the box's first two colours.
void DrawWrongBoxExample(int background) {
  DrawFrame(27, 19, 47, 21, background);
  SetForeground(kWhite);
  WriteAt(35, 20, Heb("מ"));
  SetForeground(kYellow);
  WriteAt(38, 20, Heb("ג"));
  SetForeground(kWhite);
  WriteAt(50, 20, Heb("דוגמא:"));  // example:
}

void DrawHelpPage(int page, int background) {
  SetBackground(background);
  ClearScreen();
  SetForeground(kWhite);
  DrawFrame(1, 2, 80, 24, background);

  DrawTitleBlock(background);

  SetForeground(kWhite);
  SetBackground(background);
  // Read from right to left: the word for page, then its number.
  SetForeground(kYellow);
  WriteAt(2, 1, " ");
  ConsoleWriteInt(page);
  ConsoleWrite(Heb("דף "));

  for (const HelpLine& line : kPages[page - 1]) {
    ShowCentred(line.colour, background, line.row, Heb(line.text));
    if (page == 2 && line.row == 7) DrawCursorExample();
    if (page == 2 && line.row == 17) DrawWrongBoxExample(background);
  }
  if (page == kLastPage) PlayTune(HelpTune, 1);

  ShowCentred(kWhite, background, 23, Heb(page < kLastPage ? kGoOnOrLeave : kLeave));
}

}  // namespace

void ShowHelpPage(int page) {
  // Pages outside 1 to 6 do not exist; the help never asks for one.
  if (page < 1 || page > kLastPage) return;
  DrawHelpPage(page, page == kLastPage ? kBlue : kBlack);
  // Enter turns the page only forward, and not on the last page; other keys are read and ignored
  // (the sound key still works inside WaitKey).
  do {
    WaitKey();
  } while (LastKey != KeyEsc && !(LastKey == KeyEnter && page < kLastPage));
  StopTune();
}

void ShowHelp() {
  for (int page = 1;; ++page) {
    ShowHelpPage(page);
    if (LastKey == KeyEsc || page == kLastPage) return;
  }
}
