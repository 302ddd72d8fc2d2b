// The check: every fault that would spoil a game, found with the game's own store, loader and
// letter hiding.
#include <algorithm>
#include <cstdint>

#include "platform/cp862.h"
#include "private/story_lines.h"
#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "story_file.h"
#include "words.h"

using namespace story_lines;

namespace {

// Walks the lines of a story file once and reports what would spoil a game. CheckStoryLines first
// puts the text into the game's own store, because the Checker loads each finished passage from
// there and tries the hiding on it. Checker::Line then sorts each line into passage header, topic
// header, stray mark or text, and closes the open passage or topic when a new one begins; End
// closes the last ones. Faults found at closing point back to the header, so the findings are
// sorted at the end. The store and the loaded passage are shared state that a check overwrites.
constexpr std::size_t kScreenWidth = 40;  // the play screen's columns
constexpr std::size_t kLineMax = LineText::kMax;
constexpr std::size_t kTitleMax = TitleText::kMax;

// A count field that the game reads as 0 because it is no number ("12 ", "x"), not because it
// says 0.
bool UnreadableCount(std::string_view field) {
  // A result other than 0 proves that the field was read; only a 0 leaves the question open.
  if (ReadWholeNumber(field) != 0) return false;
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  // One sign and one "$" are passed over, so "-0" and "$00" still count as a written zero.
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) field.remove_prefix(1);
  if (!field.empty() && field.front() == '$') field.remove_prefix(1);
  // Only zeros may remain: "0" is readable, while "12 " stops at the 1 and an empty field has no
  // digit at all.
  return field.empty() || field.find_first_not_of('0') != std::string_view::npos;
}

struct TypeName {
  int number;
  const char* name;
  const char* hebrew;
};
// EndPassage tries the types in this order, and the stable sort keeps it in the report. The number
// is what goes into SelectedCompletion.
constexpr TypeName kCompletionTypes[] = {
    {LastLetter, "last letter of each word", "האות האחרונה בכל מילה"},
    {AlternateLetters, "every second letter", "כל אות שנייה בשורה"},
    {InnerLetters, "inner letters", "האותיות הפנימיות של כל מילה"},
    {AllButFirst, "all but the first letter", "כל אותיות המילה חוץ מהראשונה"},
    {AlternateWords, "every second word", "כל מילה שנייה"},
    {AllButLast, "all but the last letter", "כל אותיות המילה חוץ מהאחרונה"},
    {SentenceOpeners, "all but sentence openers", "כל המילים חוץ מהראשונה בכל משפט"},
    {AllLetters, "all letters", "כל האותיות"},
    {AllLettersBlank, "all letters, as blanks", "כל האותיות, והמקומות שלהן ריקים"},
};

// In code page 862 the bytes 0x80 to 0x9A are the 27 Hebrew letters, final forms included.
bool HasHebrewLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return U8(c) >= 0x80 && U8(c) <= 0x9A; });
}

// Loads passage `passage` of topic `topic` from the store with the game's own loader, hides its
// letters by completion type `type` as the game would, and tells whether anything is hidden.
bool HidesSomething(std::int16_t topic, std::int16_t passage, int type) {
  // The passage is loaded afresh for each type, so that one type's hiding is not judged on what
  // another left behind. The type must be set before HidePassageLetters runs.
  LoadPassage(topic, passage);
  SelectedCompletion = static_cast<std::int16_t>(type);
  HidePassageLetters();
  // Lines are numbered from 1 here. One masked line that differs from its original is enough.
  for (int i = 1; i <= PassageLineCount; ++i)
    if (!(MaskedLines[i] == PassageLines[i].view())) return true;
  return false;
}

// Keeps the open topic and passage between lines. Line must get the lines in file order, followed
// by one call of End, and the store must already hold the same text, since passages are loaded by
// their numbers. The report is held by reference and must outlive the checker.
class Checker {
 public:
  explicit Checker(CheckReport& report) : report_(report) {}

  void Line(const StoredLine& line) {
    CheckBytes(line);
    const std::string_view bytes = line.bytes;
    if (IsPassageLine(bytes)) {
      // This must come before PassageHeader, which raises passages_in_topic_ and clears the
      // opening line: EndPassage still names and loads the old passage by them.
      EndPassage();
      PassageHeader(line);
    } else if (IsTopicLine(bytes)) {
      EndPassage();
      // The passage is closed first and the topic second, both before TopicHeaderLine replaces the
      // topic's number, title and counters.
      EndTopic();
      TopicHeaderLine(line);
    } else if (!TrimBlanks(bytes).empty() && TrimBlanks(bytes).front() == kHeaderMark) {
      // The passage loader stops here, but the index does not count it as a header.
      Fault(line.number,
            bytes.front() == ' '
                ? Say("a header with leading blanks: it ends the passage above, but the game "
                      "does not read it as a header: %1",
                      "כותרת עם רווחים לפניה: היא מסיימת את הקטע שמעליה, אבל המשחק אינו קורא "
                      "אותה ככותרת: %1",
                      {QuotedLine(bytes)})
                : Say("a lone header mark: it ends the passage above, but is no header: %1",
                      "סימן כותרת לבדו: הוא מסיים את הקטע שמעליו, אבל אינו כותרת: %1",
                      {QuotedLine(bytes)}));
      // From here to the next passage header in_passage_ is false, so TextLine passes over the
      // lines between.
      EndPassage();
    } else {
      TextLine(line);
    }
  }

  // No header follows the last passage and topic, so without this call their closing checks would
  // not run.
  void End() {
    EndPassage();
    EndTopic();
  }

 private:
  void Fault(int line, std::string message) {
    report_.faults.push_back({line, std::move(message)});
  }

  // The length test needs line.length, because bytes is already cut: a line of 300 characters has
  // only 255 bytes here.
  void CheckBytes(const StoredLine& line) {
    if (line.length > kStoredLineMax)
      Fault(line.number, Say("a line of %1 characters: the game keeps only the first %2: %3",
                             "שורה של %1 תווים: המשחק שומר רק את %2 הראשונים: %3",
                             {std::to_string(line.length), std::to_string(kStoredLineMax),
                              QuotedLine(line.bytes)}));
    // Each flag limits its kind of fault to one finding a line, however many such bytes the line
    // holds.
    bool hidden_mark = false, control = false;
    for (char c : line.bytes) {
      // A second 0x16 fails this test and reaches the next one, which leaves the byte out by name;
      // otherwise it would be reported again as a control byte.
      if (U8(c) == HiddenMark && !hidden_mark) {
        hidden_mark = true;
        Fault(line.number,
              Say("the byte 0x16 (\u25AC) looks like a hidden letter that no key can fill: %1",
                  "הבית 0x16 (\u25AC) נראה כמו אות מוסתרת שאי אפשר למלא באף מקש: %1",
                  {QuotedLine(line.bytes)}));
      } else if ((U8(c) < 0x20 || U8(c) == 0x7F) && U8(c) != HiddenMark && !control) {
        control = true;
        Fault(line.number, Say("the control byte %1 cannot be shown on the screen: %2",
                               "את תו הבקרה %1 אי אפשר להציג על המסך: %2",
                               {Hex(U8(c)), QuotedLine(line.bytes)}));
      }
    }
  }

  std::string TopicName() const {
    return Say("topic %1 \"%2\"", "נושא %1 \"%2\"",
               {std::to_string(topic_), Reading(topic_title_)});
  }
  // Names the passage last begun, from the counters as they stand, so it must be called before the
  // next header changes them.
  std::string PassageName() const {
    std::string name = Say("passage %1 of topic %2", "קטע %1 בנושא %2",
                           {std::to_string(passages_in_topic_), std::to_string(topic_)});
    if (!passage_title_.empty()) {
      name += " \"" + Reading(passage_title_) + "\"";
    } else if (!passage_opening_.empty()) {
      // Without a title of its own, its first line tells the teacher which passage it is.
      name += Say(" (beginning %1)", " (שמתחיל ב־%1)", {QuotedLine(passage_opening_)});
    }
    return name;
  }

  void TopicHeaderLine(const StoredLine& line) {
    ++topic_;
    ++report_.topics;
    in_topic_ = true;
    topic_line_ = line.number;
    passages_in_topic_ = 0;
    const TopicHeaderParts header = SplitTopicHeader(line.bytes);
    topic_title_ = header.title;
    // Testing for equality reports the first topic too many and stays silent on those after it.
    if (topic_ == kMaxTopics + 1)
      Fault(line.number, Say("more than %1 topics: the game has room for only %1, not for %2",
                             "יותר מ־%1 נושאים: יש במשחק מקום רק ל־%1, לא ל%2",
                             {std::to_string(kMaxTopics), TopicName()}));
    if (!header.has_mark) {
      Fault(line.number,
            Say("a topic header without a second header mark after its title: the topic has no "
                "title: ",
                "כותרת נושא בלי סימן כותרת שני אחרי השם: לנושא אין שם: ") +
                QuotedLine(line.bytes.substr(1)));
    } else if (TrimBlanks(header.title).empty()) {
      Fault(line.number, Say("a topic without a title", "נושא בלי שם"));
    } else if (header.title.size() > kTitleMax) {
      Fault(line.number, Say("a topic title of %1 characters: the game keeps only %2: %3",
                             "שם נושא של %1 תווים: המשחק שומר רק %2: %3",
                             {std::to_string(header.title.size()), std::to_string(kTitleMax),
                              QuotedLine(header.title)}));
    }
    // An unreadable count leaves declared_ at 0. count_readable_ remembers this, so that EndTopic
    // does not also report a mismatch with a number that nobody wrote.
    declared_ = ReadWholeNumber(header.count_field);
    count_readable_ = !UnreadableCount(header.count_field);
    if (!count_readable_) {
      Fault(line.number,
            Say("the passage count \"%1\" of %2 is not a whole number, so the game reads 0",
                "מספר הקטעים \"%1\" של %2 אינו מספר שלם, ולכן המשחק קורא 0",
                {Utf8FromCp862(header.count_field), TopicName()}));
    } else if (declared_ > kMaxPassages || declared_ < 0) {
      Fault(line.number,
            Say("%1 has a passage count of %2: a topic has room for 0 to %3 passages",
                "מספר הקטעים של %1 הוא %2: בנושא יש מקום ל־0 עד %3 קטעים",
                {TopicName(), std::to_string(declared_), std::to_string(kMaxPassages)}));
    }
  }

  // Does nothing when no topic is open, as at the first topic header or in a file without topics.
  void EndTopic() {
    if (!in_topic_) return;
    in_topic_ = false;
    if (count_readable_ && declared_ != passages_in_topic_)
      Fault(topic_line_,
            Say("%1 says %2 passages, but %3 follow", "ב%1 כתוב שיש %2 קטעים, אבל אחריו באים %3",
                {TopicName(), std::to_string(declared_), std::to_string(passages_in_topic_)}));
    if (passages_in_topic_ == 0)
      Fault(topic_line_,
            topic_line_ == std::min(report_.file_lines, MaxStoryLines)
                ? Say("%1 has no passages: the game stops with ERROR! when a pupil picks it",
                      "ב%1 אין קטעים: המשחק נעצר עם \u2068ERROR!\u2069 כשתלמיד בוחר בו",
                      {TopicName()})
                : Say("%1 has no passages: a pupil who picks it cannot start a game",
                      "ב%1 אין קטעים: תלמיד שבוחר בו אינו יכול להתחיל משחק", {TopicName()}));
  }

  void PassageHeader(const StoredLine& line) {
    ++report_.passages;
    passage_line_ = line.number;
    // Set even for a passage before the first topic, so its text lines are still counted and
    // measured.
    in_passage_ = true;
    nonblank_ = 0;
    passage_opening_.clear();
    const auto title = PassageHeaderTitle(line.bytes);
    // A header without a title leaves this empty, and PassageName then falls back on the first
    // text line.
    passage_title_ = title.value_or("");
    if (!in_topic_) {
      // Such passages belong to no topic, so the number stays at 1 instead of growing; the first
      // topic header sets it back to 0.
      passages_in_topic_ = 1;
      Fault(line.number, Say("a passage%1 before the first topic header: the game never shows it",
                             "קטע%1 לפני כותרת הנושא הראשונה: המשחק אף פעם לא מציג אותו",
                             {passage_title_.empty() ? "" : " " + QuotedLine(passage_title_)}));
      return;
    }
    ++passages_in_topic_;
    // Reported once, at the first passage that has no room. The count goes on, so EndTopic
    // compares with the true number.
    if (passages_in_topic_ == kMaxPassages + 1)
      Fault(line.number, Say("%1 has more than %2 passages: %3 is one too many",
                             "ב%1 יש יותר מ־%2 קטעים: אין מקום ל%3",
                             {TopicName(), std::to_string(kMaxPassages), PassageName()}));
    if (title && title->size() > kTitleMax)
      Fault(line.number,
            Say("a passage title of %1 characters: the game keeps only %2: %3",
                "שם קטע של %1 תווים: המשחק שומר רק %2: %3",
                {std::to_string(title->size()), std::to_string(kTitleMax), QuotedLine(*title)}));
  }

  void TextLine(const StoredLine& line) {
    if (!in_passage_) return;  // never read by the game
    // Blanks at the ends are not measured: 40 characters behind two blanks still fit the screen. A
    // blank line takes none of the passage's room.
    const std::string_view text = TrimBlanks(line.bytes);
    if (text.empty()) return;
    ++nonblank_;
    ++report_.text_lines;
    if (nonblank_ == 1) passage_opening_ = std::string(text);
    if (nonblank_ == kMaxPassageLines + 1)
      Fault(line.number, Say("%1 has more than %2 lines: the game loads only %2, not %3",
                             "ב%1 יש יותר מ־%2 שורות: המשחק טוען רק %2, ולא את %3",
                             {PassageName(), std::to_string(kMaxPassageLines), QuotedLine(text)}));
    // Two limits apply: beyond kLineMax the game loses characters, while between kScreenWidth and
    // kLineMax it keeps them but cannot show them all. The longer case is tested first, so a line
    // gets one of the two faults.
    if (text.size() > kLineMax) {
      Fault(line.number, Say("a line of %1 characters: the game keeps %2 and the play screen shows "
                             "%3: ",
                             "שורה של %1 תווים: המשחק שומר %2 ומסך המשחק מציג %3: ",
                             {std::to_string(text.size()), std::to_string(kLineMax),
                              std::to_string(kScreenWidth)}) +
                             QuotedLine(text));
    } else if (text.size() > kScreenWidth) {
      Fault(line.number,
            Say("a line of %1 characters: the play screen shows only %2: %3",
                "שורה של %1 תווים: מסך המשחק מציג רק %2: %3",
                {std::to_string(text.size()), std::to_string(kScreenWidth), QuotedLine(text)}));
    }
  }

  void EndPassage() {
    if (!in_passage_) return;
    // Clearing the flag first makes a second call harmless, as when a stray mark has closed the
    // passage and a header follows.
    in_passage_ = false;
    // Returning here keeps an empty passage at one fault, without the letter and hiding faults
    // that would follow from it.
    if (nonblank_ == 0) {
      Fault(passage_line_, Say("%1 has no text", "ב%1 אין טקסט", {PassageName()}));
      return;
    }
    if (topic_ == 0) return;  // never shown, so never played
    const auto topic = static_cast<std::int16_t>(topic_);
    const auto passage = static_cast<std::int16_t>(passages_in_topic_);
    // Reads the passage back from the store, so the letters are looked for in what the game loads,
    // not in the file's lines.
    LoadPassage(topic, passage);
    bool letters = false;
    for (int i = 1; i <= PassageLineCount; ++i)
      letters = letters || HasHebrewLetter(PassageLines[i]);
    // One fault here stands for the nine that the loop below could add for the same reason.
    if (!letters) {
      Fault(passage_line_,
            Say("%1 has no letter to hide", "ב%1 אין אף אות להסתיר", {PassageName()}));
      return;
    }
    for (const auto& type : kCompletionTypes)
      if (!HidesSomething(topic, passage, type.number))
        Fault(passage_line_,
              Say("%1: completion type %2 (%3) hides nothing",
                  "%1: סוג ההשלמה %2 (%4) אינו מסתיר שום דבר",
                  {PassageName(), std::to_string(type.number), type.name, type.hebrew}));
  }

  CheckReport& report_;
  // The number of the topic last begun, from 1. It is 0 until the first topic header, which
  // EndPassage takes to mean that the passage is never shown.
  int topic_ = 0;
  bool in_topic_ = false;
  int topic_line_ = 0;
  std::string topic_title_;
  int declared_ = 0;
  bool count_readable_ = true;
  // Passages since the topic header, and so also the number of the passage last begun.
  int passages_in_topic_ = 0;
  bool in_passage_ = false;
  int passage_line_ = 0;
  std::string passage_title_;
  std::string passage_opening_;  // the passage's first text line
  int nonblank_ = 0;
};

}  // namespace

CheckReport CheckStoryLines(const std::vector<StoredLine>& lines) {
  // The game's own store and loader give the passages that the hiding is tried on.
  std::string contents;
  // CR LF gives the same lines back by the game's reading rules. With CR alone, a line that begins
  // with LF would lose that byte.
  for (const auto& line : lines) contents += line.bytes + "\r\n";
  StoreStoryText(contents);
  CheckReport report;
  // Must be set before the lines are walked, because EndTopic uses it to find the last stored
  // line.
  report.file_lines = static_cast<int>(lines.size());
  Checker checker(report);
  for (const auto& line : lines) {
    // Reported once, at the first line that does not fit; later lines are still checked.
    if (line.number == MaxStoryLines + 1)
      report.faults.push_back(
          {line.number,
           Say("more than %1 lines: the game stores only the first %1%2",
               "יותר מ־%1 שורות: המשחק שומר רק את %1 הראשונות%2",
               {std::to_string(MaxStoryLines),
                line.bytes.empty() ? ""
                                   : Say(", not %1", ", לא את %1", {QuotedLine(line.bytes)})})});
    checker.Line(line);
  }
  checker.End();
  std::stable_sort(report.faults.begin(), report.faults.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return report;
}

namespace {

// Only 1 takes the singular, so 0 gives "0 topics".
std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string CheckSummary(const CheckReport& report) {
  return Counted(report.topics, "topic", "topics") + ", " +
         Counted(report.passages, "passage", "passages") + ", " +
         Counted(report.text_lines, "text line", "text lines") + " in " +
         Counted(report.file_lines, "line", "lines");
}
