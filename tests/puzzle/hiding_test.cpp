// Right-aligning the passage and hiding its letters by completion type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "ui/visual_order.h"

namespace {

// Hebrew lines are written here in reading order; the board holds them in visual order.
std::vector<std::string> Visual(const std::vector<std::string>& reading) {
  std::vector<std::string> out;
  for (const auto& line : reading) out.push_back(Heb(line));
  return out;
}

// Loads visual lines as the passage, hides by `type` and gives MaskedLines[1..count].
std::vector<std::string> Hide(const std::vector<std::string>& visual_lines, int type) {
  ResetPassage();
  for (const auto& line : visual_lines) PassageLines[++PassageLineCount] = line;
  SelectedCompletion = static_cast<std::int16_t>(type);
  HidePassageLetters();
  std::vector<std::string> masked;
  for (int i = 1; i <= PassageLineCount; ++i) {
    EXPECT_EQ(MaskedLines[i].size(), PassageLines[i].size()) << "line " << i;
    masked.push_back(MaskedLines[i].str());
  }
  return masked;
}

class Hiding : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  static void ResetAll() {
    ResetPassage();
    ResetBoard();
    ResetGameState();
  }
};

struct Case {
  int type;
  std::vector<std::string> lines;     // reading order
  std::vector<std::string> expected;  // reading order, alignment blanks included
};

void RunCases(const std::vector<Case>& cases, const char* what) {
  for (const auto& c : cases) {
    EXPECT_EQ(Hide(Visual(c.lines), c.type), Visual(c.expected))
        << what << ", type " << c.type << ": " << c.lines[0];
  }
}

TEST_F(Hiding, TheOneLineWorkedExample) {
  const std::string line = "מעוניין לשחק בהשלמה מסוג זה.";
  RunCases({{1, {line}, {"מעוניי▬ לשח▬ בהשלמ▬ מסו▬ ז▬."}},
            {2, {line}, {"מ▬ו▬י▬ן ▬ש▬ק ▬ה▬ל▬ה ▬ס▬ג ▬ה."}},
            {3, {line}, {"מ▬▬▬▬▬ן ל▬▬ק ב▬▬▬▬ה מ▬▬ג זה."}},
            {4, {line}, {"מ▬▬▬▬▬▬ ל▬▬▬ ב▬▬▬▬▬ מ▬▬▬ ז▬."}},
            {5, {line}, {"מעוניין ▬▬▬▬ בהשלמה ▬▬▬▬ זה."}},
            {6, {line}, {"▬▬▬▬▬▬ן ▬▬▬ק ▬▬▬▬▬ה ▬▬▬ג ▬ה."}},
            {7, {line}, {"מעוניין ▬▬▬▬ ▬▬▬▬▬▬ ▬▬▬▬ ▬▬."}},
            {8, {line}, {"▬▬▬▬▬▬▬ ▬▬▬▬ ▬▬▬▬▬▬ ▬▬▬▬ ▬▬."}},
            {9, {line}, {"▬▬▬▬▬▬▬ ▬▬▬▬ ▬▬▬▬▬▬ ▬▬▬▬ ▬▬."}}},
           "one line");
}

TEST_F(Hiding, TheWorkedExampleAcrossLines) {
  const std::vector<std::string> lines = {"הילד הלך לבית הספר. הוא", "למד שם הרבה", "ושמח מאוד."};
  const std::string pad2(12, ' ');
  const std::string pad3(13, ' ');
  RunCases({{2, lines, {"ה▬ל▬ ה▬ך ▬ב▬ת ▬ס▬ר. ▬ו▬", "ל▬ד ▬ם ▬ר▬ה" + pad2, "ו▬מ▬ מ▬ו▬." + pad3}},
            {3, lines, {"ה▬▬ד ה▬ך ל▬▬ת ה▬▬ר. ה▬▬", "ל▬ד שם ה▬▬ה" + pad2, "ו▬▬ח מ▬▬ד." + pad3}},
            {5, lines, {"הילד ▬▬▬ לבית ▬▬▬▬. הוא", "▬▬▬ שם ▬▬▬▬" + pad2, "ושמח ▬▬▬▬." + pad3}},
            {7, lines, {"הילד ▬▬▬ ▬▬▬▬ ▬▬▬▬. הוא", "▬▬▬ ▬▬ ▬▬▬▬" + pad2, "▬▬▬▬ ▬▬▬▬." + pad3}}},
           "three lines");
}

TEST_F(Hiding, LinesAreRightAlignedToTheLongest) {
  Hide({"abcd", "ab", "", "abc"}, LastLetter);
  EXPECT_EQ(PassageLines[1], "abcd");
  EXPECT_EQ(PassageLines[2], "  ab");
  EXPECT_EQ(PassageLines[3], "    ");
  EXPECT_EQ(PassageLines[4], " abc");
  const std::string longest(60, 'x');
  Hide({"x", longest}, LastLetter);
  EXPECT_EQ(PassageLines[1].view(), std::string(59, ' ') + "x");
  EXPECT_EQ(PassageLines[2].view(), longest);
}

TEST_F(Hiding, APassageWithNoLinesLeavesAnEmptyBoard) {
  MaskedLines[1] = "stale";
  for (int type = 1; type <= 9; ++type) {
    EXPECT_TRUE(Hide({}, type).empty());
    EXPECT_TRUE(MaskedLines[1].empty()) << type;
  }
}

TEST_F(Hiding, SeparatorsDigitsAndLatinLettersAreNeverHidden) {
  const std::vector<std::string> lines = {"... -- !?", "ab 12 \"x\"", "0.5, (A)"};
  for (int type = 0; type <= 10; ++type) {
    EXPECT_EQ(Hide(lines, type),
              (std::vector<std::string>{"... -- !?", "ab 12 \"x\"", " 0.5, (A)"}))
        << type;
  }
  // Mixed with letters only the letters go.
  RunCases({{8, {"ab 12 אב."}, {"ab 12 ▬▬."}}, {1, {"7א 7"}, {"7▬ 7"}}}, "mixed");
}

TEST_F(Hiding, NoCompletionTypeHidesNothing) {
  const std::string line = Heb("אב גד");
  for (int type : {0, 10, -1})
    EXPECT_EQ(Hide({line}, type), std::vector<std::string>{line}) << type;
}

TEST_F(Hiding, ADoubleQuoteInsideAnAbbreviationSplitsItIntoTwoWords) {
  const std::string word = "צה\"ל בא";
  RunCases({{1, {word}, {"צ▬\"▬ ב▬"}},
            {2, {word}, {"צ▬\"ל ▬א"}},
            {3, {word}, {"צה\"ל ב▬"}},  // the word at the left end keeps its last letter hidden
            {4, {word}, {"צ▬\"ל ב▬"}},
            {5, {word}, {"צה\"▬ בא"}},
            {6, {word}, {"▬ה\"ל ▬א"}},
            {7, {word}, {"צה\"▬ ▬▬"}},
            {8, {word}, {"▬▬\"▬ ▬▬"}}},
           "abbreviation");
}

TEST_F(Hiding, LineEndsDecideTheShortWords) {
  RunCases(
      {// Type 1 never looks at the rightmost place: a one-letter word there stays shown.
       {1, {"ו אב"}, {"ו א▬"}},
       {1, {"ו"}, {"▬"}},
       {1, {"אב ו"}, {"א▬ ▬"}},
       // Type 3: a word ending at the line's left end keeps its last letter hidden.
       {3, {"אבגד"}, {"א▬▬▬"}},
       {3, {"אבגד."}, {"א▬▬ד."}},
       {3, {"אב ו"}, {"אב ו"}},
       // Type 6 shows each word's last letter, a one-letter word included.
       {6, {"ו אבג"}, {"ו ▬▬ג"}}},
      "line ends");
}

TEST_F(Hiding, SentenceOpenersAcrossLines) {
  RunCases(
      {// A row of dots that ends with "." opens a sentence on the next line.
       {7, {"אב גד", "....", "הו זח"}, {"אב ▬▬", ".... ", "הו ▬▬"}},
       // A line that ends inside a shown word does not.
       {7, {"אב", "גד הו"}, {"אב   ", "▬▬ ▬▬"}},
       // A sentence end followed by alignment blanks still opens the next line.
       {7, {"אב.", "גד הו"}, {"אב.  ", "גד ▬▬"}},
       // A line or passage that begins with another separator hides its first word.
       {7, {"-אב גד"}, {"-▬▬ ▬▬"}},
       {7, {"\"אב\" גד"}, {"\"▬▬\" ▬▬"}},
       {7, {"אב.", "-גד הו"}, {"אב.   ", "-▬▬ ▬▬"}},
       // "!" and "?" end sentences too, and a blank after them keeps the flag.
       {7, {"אב! גד? הו זח"}, {"אב! גד? הו ▬▬"}}},
      "sentence openers");
}

TEST_F(Hiding, AlternateWordsAndLettersRunOnAcrossWordsAndLines) {
  RunCases(
      {// Type 5's switch runs on across lines: one word per line alternates.
       {5, {"אב", "גד", "הו", "זח"}, {"אב", "▬▬", "הו", "▬▬"}},
       // Type 2's switch starts again at each line.
       {2, {"אבג", "דהו"}, {"א▬ג", "ד▬ו"}},
       {2, {"אב ג"}, {"א▬ ג"}}},
      "alternation");
}

TEST_F(Hiding, TheMaskedCopyDiffersOnlyWhereALetterIsHidden) {
  const std::vector<std::string> lines =
      Visual({"הילד הלך לבית הספר. הוא", "למד 12 שם, הרבה", "ושמח מאוד!"});
  for (int type = 1; type <= 9; ++type) {
    const auto masked = Hide(lines, type);
    for (int i = 1; i <= PassageLineCount; ++i) {
      const auto& s = PassageLines[i];
      const auto& m = masked[static_cast<std::size_t>(i - 1)];
      for (std::size_t j = 0; j < s.size(); ++j) {
        if (m[j] == s[j]) continue;
        EXPECT_EQ(static_cast<std::uint8_t>(m[j]), HiddenMark) << type << " " << i << " " << j;
        EXPECT_TRUE(HebrewLetters.Contains(s.Byte(j))) << type << " " << i << " " << j;
      }
    }
  }
}

TEST(CharacterClasses, LettersAreTheHebrewBytesAndSentenceEndsThreeMarks) {
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(HebrewLetters.Contains(b), b >= 0x80 && b <= 0x9A) << b;
    EXPECT_EQ(SentenceEnd.Contains(b), b == '!' || b == '.' || b == '?') << b;
  }
  EXPECT_EQ(static_cast<int>(AllLettersBlank), 9);
  EXPECT_EQ(static_cast<int>(LastLetter), 1);
  EXPECT_EQ(static_cast<int>(SentenceOpeners), 7);
}

}  // namespace
