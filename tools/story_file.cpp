/*
 * Builds the story file the game reads from a teacher's UTF-8 source, turns such a file back into
 * source, and checks it against the game's limits. SplitStoryLines cuts the file bytes into
 * numbered lines; the check, the dump and the two listings of titles and texts all start from
 * these. CheckStoryLines fills the game's own store before it feeds the lines in file order to a
 * Checker, because the Checker loads each finished passage from that store and tries the letter
 * hiding on it; the game's global state is overwritten on the way. The build and the dump share
 * the header makers and ToCp862, which lets the dump test that a source line gives back the same
 * bytes.
 */
#include "story_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/cp862.h"
#include "platform/utf8.h"
#include "puzzle/board.h"
#include "state/game_state.h"
#include "stories/passage.h"
#include "stories/story_index.h"
#include "stories/story_store.h"
#include "ui/visual_order.h"

namespace {

// The game's own marks and limits: what the game stores and shows is what the check holds to.
constexpr char kHeaderMark = static_cast<char>(HeaderMark);
// SplitStoryLines ends the file at the first of these, and ToCp862 refuses to put one in a line.
constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kStoredLineMax = Text::kMax;
constexpr std::size_t kScreenWidth = 40;  // the play screen's columns
constexpr std::size_t kLineMax = LineText::kMax;
constexpr std::size_t kTitleMax = TitleText::kMax;
// Between a topic's title and its passage count stand six characters that the game skips.
constexpr std::string_view kSkippedSix = "      ";

// Plain char may be signed, and then bytes from 0x80 up would compare as negative numbers.
std::uint8_t U8(char c) {
  return static_cast<std::uint8_t>(c);
}

// A mark with nothing after it is no header. The size test also makes line[1] readable in the two
// functions below.
bool IsHeader(std::string_view line) {
  return line.size() >= 2 && line[0] == kHeaderMark;
}
bool IsPassageLine(std::string_view line) {
  return IsHeader(line) && line[1] == 'P';
}
bool IsTopicLine(std::string_view line) {
  return IsHeader(line) && line[1] != 'P';
}

// A stored display text as a reader sees it: UTF-8 in reading order.
std::string Reading(std::string_view stored) {
  // VisualOrder serves both ways: the build applies it to typed text to get the stored form, and
  // here it turns the stored form back.
  return Utf8FromCp862(VisualOrder(stored));
}

// A text quoted for a message, UTF-8 in reading order as the teacher typed it, so that it can
// be searched for in the source; a long one is cut after 60 characters.
std::string Quoted(std::string_view typed) {
  // A source from anyone may hold bytes that would act on the teacher's terminal.
  const std::string printable = PrintableUtf8(typed);
  const std::string_view utf8 = printable;
  constexpr std::size_t kMostCharacters = 60;
  std::size_t characters = 0, end = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted. The loop stops on the
  // first byte of the 61st character, so the cut never falls inside a character, and a text of
  // exactly 60 runs to its end and gets no dots.
  for (; end < utf8.size(); ++end) {
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) continue;
    if (characters++ == kMostCharacters) break;
  }
  return "\"" + std::string(utf8.substr(0, end)) + (end < utf8.size() ? "...\"" : "\"");
}

// A stored line quoted for a message.
std::string QuotedLine(std::string_view stored) {
  return Quoted(Reading(stored));
}

std::string Hex(std::uint8_t byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
  return buffer;
}

// A count field that the game reads as 0 because it is no number ("12 ", "x"), not because it
// says 0.
bool UnreadableCount(std::string_view field) {
  // Any number but 0 was plainly read. For a 0, what may stand before the digits is taken off in
  // order: blanks, one sign, one "$". Only zeros may then be left, so " +00" is a real 0, while "0
  // " and "x" are not.
  if (ReadWholeNumber(field) != 0) return false;
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  if (!field.empty() && (field.front() == '+' || field.front() == '-')) field.remove_prefix(1);
  if (!field.empty() && field.front() == '$') field.remove_prefix(1);
  // An empty field, or one with nothing after its sign, counts as unreadable and not as 0.
  return field.empty() || field.find_first_not_of('0') != std::string_view::npos;
}

// A topic header taken apart as the index reads it.
struct TopicHeader {
  bool has_mark = false;  // a second 0xFE ends the title
  std::string title;
  std::string count_field;
};

// The line must not be empty, since substr(1) would throw; callers test it with IsTopicLine first.
TopicHeader SplitTopicHeader(std::string_view line) {
  TopicHeader header;
  std::string_view rest = line.substr(1);
  const auto p = rest.find(kHeaderMark);
  // Example: after the first mark come a title of 4 bytes, a mark, six blanks and "3", 12 bytes in
  // all. The mark is found at 4, so skip becomes 6 + 5 = 11 and the count field is "3". Without a
  // second mark the title stays empty and the six are skipped from the start.
  std::size_t skip = kSkippedSix.size();
  if (p != std::string_view::npos) {
    header.has_mark = true;
    header.title = std::string(rest.substr(0, p));
    skip += p + 1;
  }
  // A header too short to hold a count gives an empty field; without the min, substr would throw.
  header.count_field = std::string(rest.substr(std::min(skip, rest.size())));
  return header;
}

// The title of a passage header, or nullopt when it has none of its own.
std::optional<std::string> PassageHeaderTitle(std::string_view line) {
  // The search starts at 1 to pass over the opening mark. A second mark with nothing after it
  // gives an empty title, not nullopt, and DumpStoryFile depends on that difference.
  const auto c = line.find(kHeaderMark, 1);
  if (c == std::string_view::npos) return std::nullopt;
  return std::string(line.substr(c + 1));
}

// The number goes to SelectedCompletion; the name is used only in messages.
struct TypeName {
  int number;
  const char* name;
};
constexpr TypeName kCompletionTypes[] = {
    {LastLetter, "last letter of each word"},
    {AlternateLetters, "every second letter"},
    {InnerLetters, "inner letters"},
    {AllButFirst, "all but the first letter"},
    {AlternateWords, "every second word"},
    {AllButLast, "all but the last letter"},
    {SentenceOpeners, "all but sentence openers"},
    {AllLetters, "all letters"},
    {AllLettersBlank, "all letters, as blanks"},
};

// In code page 862 the Hebrew letters alef to tav, final forms included, are the bytes 0x80 to
// 0x9A.
bool HasHebrewLetter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return U8(c) >= 0x80 && U8(c) <= 0x9A; });
}

// Loads passage `passage` of topic `topic` from the store with the game's own loader, hides its
// letters by completion type `type` as the game would, and tells whether anything is hidden.
bool HidesSomething(std::int16_t topic, std::int16_t passage, int type) {
  // The passage is loaded anew for each type, so that no try starts from what the one before left
  // in the globals. The type must be set before the letters are hidden.
  LoadPassage(topic, passage);
  SelectedCompletion = static_cast<std::int16_t>(type);
  HidePassageLetters();
  // Lines are numbered from 1. One line that differs from its masked form is enough; a passage
  // loaded with no lines hides nothing.
  for (int i = 1; i <= PassageLineCount; ++i)
    if (!(MaskedLines[i] == PassageLines[i].view())) return true;
  return false;
}

// Holds the open topic and the open passage while the lines go by. What can be judged only once a
// passage or topic is complete waits for EndPassage and EndTopic, which run when the next header
// comes or at End. Line must be called in file order and End once after the last line; the report
// must outlive the checker.
class Checker {
 public:
  explicit Checker(CheckReport& report) : report_(report) {}

  // The old passage is closed before the old topic, and both before a new header is read, because
  // closing them uses the numbers and titles that the new header overwrites.
  void Line(const StoredLine& line) {
    CheckBytes(line);
    const std::string_view bytes = line.bytes;
    if (IsPassageLine(bytes)) {
      EndPassage();
      PassageHeader(line);
    } else if (IsTopicLine(bytes)) {
      EndPassage();
      EndTopic();
      TopicHeaderLine(line);
    } else if (!TrimBlanks(bytes).empty() && TrimBlanks(bytes).front() == kHeaderMark) {
      // The passage loader stops here, but the index does not count it as a header.
      Fault(line.number,
            (bytes.front() == ' '
                 ? "a header with leading blanks: it ends the passage above, but the "
                   "game does not read it as a header: "
                 : "a lone header mark: it ends the passage above, but is no header: ") +
                QuotedLine(bytes));
      // The topic stays open, but the text lines that follow are passed over until the next
      // passage header.
      EndPassage();
    } else {
      TextLine(line);
    }
  }

  // No header follows the last passage and the last topic, so they are closed here.
  void End() {
    EndPassage();
    EndTopic();
  }

 private:
  // The line may lie well above the one being read, as when a topic's count proves wrong at its
  // end; CheckStoryLines therefore sorts the findings afterwards.
  void Fault(int line, std::string message) {
    report_.faults.push_back({line, std::move(message)});
  }

  void CheckBytes(const StoredLine& line) {
    // The length is the line's full length in the file, while bytes has already been cut to
    // kStoredLineMax.
    if (line.length > kStoredLineMax)
      Fault(line.number, "a line of " + std::to_string(line.length) +
                             " characters: the game keeps only the first " +
                             std::to_string(kStoredLineMax) + ": " + QuotedLine(line.bytes));
    // Each line gets at most one finding of each kind. The second test leaves out HiddenMark
    // because a repeated one, no longer caught by the first test, would otherwise be named as a
    // control byte.
    bool hidden_mark = false, control = false;
    for (char c : line.bytes) {
      if (U8(c) == HiddenMark && !hidden_mark) {
        hidden_mark = true;
        Fault(line.number,
              "the byte 0x16 (\u25AC) looks like a hidden letter that no key can fill: " +
                  QuotedLine(line.bytes));
      } else if ((U8(c) < 0x20 || U8(c) == 0x7F) && U8(c) != HiddenMark && !control) {
        control = true;
        Fault(line.number, "the control byte " + Hex(U8(c)) +
                               " cannot be shown on the screen: " + QuotedLine(line.bytes));
      }
    }
  }

  std::string TopicName() const {
    return "topic " + std::to_string(topic_) + " \"" + Reading(topic_title_) + "\"";
  }
  // Names the passage whose header came last, so it has to be called before the next header
  // changes the counters and titles.
  std::string PassageName() const {
    std::string name =
        "passage " + std::to_string(passages_in_topic_) + " of topic " + std::to_string(topic_);
    if (!passage_title_.empty()) {
      name += " \"" + Reading(passage_title_) + "\"";
    } else if (!passage_opening_.empty()) {
      // Without a title of its own, its first line tells the teacher which passage it is.
      name += " (beginning " + QuotedLine(passage_opening_) + ")";
    }
    return name;
  }

  void TopicHeaderLine(const StoredLine& line) {
    // The number and the title are set before the tests, since TopicName puts both in the
    // messages.
    ++topic_;
    ++report_.topics;
    in_topic_ = true;
    topic_line_ = line.number;
    passages_in_topic_ = 0;
    const TopicHeader header = SplitTopicHeader(line.bytes);
    topic_title_ = header.title;
    // Testing for equality reports the excess once, at the first topic too many, and not again for
    // each one after it. The passage, passage line and file line limits are tested the same way.
    if (topic_ == kMaxTopics + 1)
      Fault(line.number, "more than " + std::to_string(kMaxTopics) +
                             " topics: the game has room for only " + std::to_string(kMaxTopics) +
                             ", not for " + TopicName());
    if (!header.has_mark) {
      Fault(line.number,
            "a topic header without a second header mark after its title: the "
            "topic has no title: " +
                QuotedLine(line.bytes.substr(1)));
    } else if (TrimBlanks(header.title).empty()) {
      Fault(line.number, "a topic without a title");
    } else if (header.title.size() > kTitleMax) {
      Fault(line.number, "a topic title of " + std::to_string(header.title.size()) +
                             " characters: the game keeps only " + std::to_string(kTitleMax) +
                             ": " + QuotedLine(header.title));
    }
    // Both values are kept for EndTopic. An unreadable count is reported here and not compared
    // there, so one mistake gives one finding; a count out of range is reported here and still
    // compared.
    declared_ = ReadWholeNumber(header.count_field);
    count_readable_ = !UnreadableCount(header.count_field);
    if (!count_readable_) {
      Fault(line.number, "the passage count \"" + Utf8FromCp862(header.count_field) + "\" of " +
                             TopicName() + " is not a whole number, so the game reads 0");
    } else if (declared_ > kMaxPassages || declared_ < 0) {
      Fault(line.number, TopicName() + " has a passage count of " + std::to_string(declared_) +
                             ": a topic has room for 0 to " + std::to_string(kMaxPassages) +
                             " passages");
    }
  }

  void EndTopic() {
    // Nothing is open when the first topic header comes, so this does nothing then.
    if (!in_topic_) return;
    in_topic_ = false;
    if (count_readable_ && declared_ != passages_in_topic_)
      Fault(topic_line_, TopicName() + " says " + std::to_string(declared_) + " passages, but " +
                             std::to_string(passages_in_topic_) + " follow");
    // Which message applies depends on whether the header is the last line that the game stores:
    // the last line of the file, or line MaxStoryLines when the file is longer than that.
    if (passages_in_topic_ == 0)
      Fault(topic_line_, TopicName() + " has no passages" +
                             (topic_line_ == std::min(report_.file_lines, MaxStoryLines)
                                  ? ": the game stops with ERROR! when a pupil picks it"
                                  : ": a pupil who picks it cannot start a game"));
  }

  void PassageHeader(const StoredLine& line) {
    ++report_.passages;
    passage_line_ = line.number;
    in_passage_ = true;
    // The count and the opening belong to one passage; left over from the one before, they would
    // hide an empty passage or give it the wrong name.
    nonblank_ = 0;
    passage_opening_.clear();
    const auto title = PassageHeaderTitle(line.bytes);
    passage_title_ = title.value_or("");
    // No topic is open only before the first topic header, since a later one closes the old topic
    // and opens the new in one step. The passage stays open, so its text lines are still counted
    // and measured, and the first topic header sets the counter back to 0.
    if (!in_topic_) {
      passages_in_topic_ = 1;
      Fault(line.number, "a passage" +
                             (passage_title_.empty() ? "" : " " + QuotedLine(passage_title_)) +
                             " before the first topic header: the game never shows it");
      return;
    }
    ++passages_in_topic_;
    if (passages_in_topic_ == kMaxPassages + 1)
      Fault(line.number, TopicName() + " has more than " + std::to_string(kMaxPassages) +
                             " passages: " + PassageName() + " is one too many");
    if (title && title->size() > kTitleMax)
      Fault(line.number, "a passage title of " + std::to_string(title->size()) +
                             " characters: the game keeps only " + std::to_string(kTitleMax) +
                             ": " + QuotedLine(*title));
  }

  void TextLine(const StoredLine& line) {
    if (!in_passage_) return;  // never read by the game
    const std::string_view text = TrimBlanks(line.bytes);
    if (text.empty()) return;
    // Blank lines have returned above, so they count neither towards MaxPassageLines nor in the
    // report.
    ++nonblank_;
    ++report_.text_lines;
    // Set before the tests below, because PassageName may quote it.
    if (nonblank_ == 1) passage_opening_ = std::string(text);
    if (nonblank_ == MaxPassageLines + 1)
      Fault(line.number, PassageName() + " has more than " + std::to_string(MaxPassageLines) +
                             " lines: the game loads only " + std::to_string(MaxPassageLines) +
                             ", not " + QuotedLine(text));
    // The length is taken without the blanks at the ends, so 44 bytes of which 4 are leading
    // blanks count as 40. A line over both limits gets a single finding that gives both numbers.
    if (text.size() > kLineMax) {
      Fault(line.number, "a line of " + std::to_string(text.size()) +
                             " characters: the game keeps " + std::to_string(kLineMax) +
                             " and the play screen shows " + std::to_string(kScreenWidth) + ": " +
                             QuotedLine(text));
    } else if (text.size() > kScreenWidth) {
      Fault(line.number, "a line of " + std::to_string(text.size()) +
                             " characters: the play screen shows only " +
                             std::to_string(kScreenWidth) + ": " + QuotedLine(text));
    }
  }

  // Does nothing when no passage is open, so each kind of header may call it.
  void EndPassage() {
    if (!in_passage_) return;
    in_passage_ = false;
    if (nonblank_ == 0) {
      Fault(passage_line_, PassageName() + " has no text");
      return;
    }
    if (topic_ == 0) return;  // never shown, so never played
    // The loader is given the running numbers, which start at 1 for topics and again at 1 for the
    // passages within each topic.
    const auto topic = static_cast<std::int16_t>(topic_);
    const auto passage = static_cast<std::int16_t>(passages_in_topic_);
    LoadPassage(topic, passage);
    // The letters are looked for in what the loader kept, not in the file's lines, so a letter
    // beyond the game's limits does not count. A passage with none gets this one finding instead
    // of one for each completion type.
    bool letters = false;
    for (int i = 1; i <= PassageLineCount; ++i)
      letters = letters || HasHebrewLetter(PassageLines[i]);
    if (!letters) {
      Fault(passage_line_, PassageName() + " has no letter to hide");
      return;
    }
    for (const auto& type : kCompletionTypes)
      if (!HidesSomething(topic, passage, type.number))
        Fault(passage_line_, PassageName() + ": completion type " + std::to_string(type.number) +
                                 " (" + type.name + ") hides nothing");
  }

  CheckReport& report_;
  // Counts from 1 and is never set back; 0 means that no topic header has come yet.
  int topic_ = 0;
  bool in_topic_ = false;
  // Findings about a topic as a whole are placed on its header's line.
  int topic_line_ = 0;
  std::string topic_title_;
  int declared_ = 0;
  bool count_readable_ = true;
  // Passage headers since the last topic header, and so also the number of the current passage.
  int passages_in_topic_ = 0;
  bool in_passage_ = false;
  int passage_line_ = 0;
  std::string passage_title_;
  std::string passage_opening_;  // the passage's first text line
  // Text lines of the current passage that are not blank.
  int nonblank_ = 0;
};

std::string CodePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  std::string name = buffer;
  // Control characters are given by number only: a tab becomes U+0009 with nothing quoted after
  // it.
  if (cp >= 0x20) {
    name += " \"";
    AppendUtf8(name, cp);
    name += "\"";
  }
  return name;
}

// UTF-8 to code page 862, with the reason when a character cannot be stored in a line.
std::optional<std::string> ToCp862(std::string_view utf8, std::string& why) {
  // All or nothing: the first character that cannot be stored ends the work, and no partial line
  // is returned. The reason is written only on failure.
  std::string out;
  while (!utf8.empty()) {
    const auto cp = TakeUtf8CodePoint(utf8);
    if (!cp) {
      why = "the line is not valid UTF-8";
      return std::nullopt;
    }
    std::optional<std::uint8_t> byte;
    if (*cp < 0x20) {
      byte = static_cast<std::uint8_t>(*cp);  // tabs and the like: the check will name them
    } else {
      byte = Cp862FromUnicode(*cp);
    }
    if (!byte) {
      why = "the character " + CodePointName(*cp) +
            " is not in the game's character set (vowel points, curly quotes and long dashes "
            "are not; use plain letters, ' \" and -)";
      return std::nullopt;
    }
    // SplitStoryLines ends a line at 0x0D and the file at 0x1A. The test is on the byte, after
    // both ways of getting one, so it also catches a character that the code page maps to either.
    if (*byte == 0x0D || *byte == 0x1A) {
      why = "the character " + CodePointName(*cp) + " is the byte " + Hex(*byte) +
            ", which would end the line or the file";
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

// The layout that SplitTopicHeader takes apart: mark, title, mark, six blanks, count. A title of 4
// bytes with count 3 makes 13 bytes.
std::string TopicHeaderBytes(std::string_view stored_title, std::size_t count) {
  return std::string(1, kHeaderMark) + std::string(stored_title) + kHeaderMark +
         std::string(kSkippedSix) + std::to_string(count);
}

// Without a title the header is two bytes long; an empty title would still add the second mark.
std::string PassageHeaderBytes(std::optional<std::string_view> stored_title) {
  std::string line{kHeaderMark, 'P'};
  if (stored_title) line += kHeaderMark + std::string(*stored_title);
  return line;
}

// For each topic header, the number of passage headers that follow it before the next one.
std::vector<std::size_t> ActualCounts(const std::vector<std::string>& lines) {
  // One entry for each line, and 0 for lines that are no topic header. A topic, a passage, a text
  // line, a passage and another topic give 2, 0, 0, 0, 0.
  std::vector<std::size_t> counts(lines.size(), 0);
  // An index past the end stands for "no topic yet", so passages before the first topic are
  // counted for none.
  std::size_t topic = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsTopicLine(lines[i])) topic = i;
    if (IsPassageLine(lines[i]) && topic < lines.size()) ++counts[topic];
  }
  return counts;
}

}  // namespace

std::vector<StoredLine> SplitStoryLines(std::string_view file) {
  // Everything from the first Ctrl-Z on is dropped.
  if (const auto end = file.find(kCtrlZ); end != std::string_view::npos) file = file.substr(0, end);
  std::vector<StoredLine> lines;
  std::size_t i = 0;
  // A line end at the very end of the file starts no further line: "a", CR LF, "b", CR LF gives
  // two lines, and so does the same without the last CR LF.
  while (i < file.size()) {
    const auto cr = file.find('\r', i);
    const std::size_t end = cr == std::string_view::npos ? file.size() : cr;
    StoredLine line;
    line.number = static_cast<int>(lines.size()) + 1;
    // The full length is noted before the cut, so that the check can tell how long the line was.
    line.length = end - i;
    line.bytes = std::string(file.substr(i, std::min(line.length, kStoredLineMax)));
    lines.push_back(std::move(line));
    // Goes on from the line's real end; the part that was cut off must not turn up as a line of
    // its own.
    i = end;
    if (i < file.size()) ++i;                                                     // the CR
    // Only a CR ends a line. In "a", CR, LF, LF, "b" the first LF goes with the CR, and the second
    // becomes the first byte of the next line.
    if (i < file.size() && file[i] == '\n' && cr != std::string_view::npos) ++i;  // one LF after it
  }
  return lines;
}

// Returns the reason, or an empty string when the file passes. The UTF-8 test comes before the
// search for a topic header, which an unbuilt source would normally fail too, with a less helpful
// message.
std::string NotAStoryFile(std::string_view file) {
  if (file.empty()) return "the file is empty";
  if (file.find('\0') != std::string_view::npos)
    return "it holds NUL bytes: a binary file, not a story file";
  // Hebrew letters as UTF-8 (D7 90 to D7 AA) mean a source that has not been built yet.
  for (std::size_t i = 0; i + 1 < file.size(); ++i)
    if (U8(file[i]) == 0xD7 && U8(file[i + 1]) >= 0x90 && U8(file[i + 1]) <= 0xAA)
      return "it is UTF-8 text, not a story file; build it first with \"zimrona-stories build\"";
  // Splitting first means that a header mark in the middle of a line, or after a Ctrl-Z, does not
  // count.
  const auto lines = SplitStoryLines(file);
  if (std::none_of(lines.begin(), lines.end(),
                   [](const StoredLine& l) { return IsTopicLine(l.bytes); }))
    return "it has no topic header (a line that begins with the byte 0xFE), so it is not a story "
           "file";
  return {};
}

CheckReport CheckStoryLines(const std::vector<StoredLine>& lines) {
  // The game's own store and loader give the passages that the hiding is tried on.
  std::string contents;
  // Joined again from the split lines, so that the store gets the same lines under the same
  // numbers as the checker.
  for (const auto& line : lines) contents += line.bytes + "\r\n";
  // Must come before the first line is checked, since EndPassage loads from this store.
  StoreStoryText(contents);
  CheckReport report;
  // Set before the checker runs, because EndTopic compares a header's line number with it.
  report.file_lines = static_cast<int>(lines.size());
  Checker checker(report);
  for (const auto& line : lines) {
    if (line.number == MaxStoryLines + 1)
      report.faults.push_back(
          {line.number, "more than " + std::to_string(MaxStoryLines) +
                            " lines: the game stores only the first " +
                            std::to_string(MaxStoryLines) +
                            (line.bytes.empty() ? "" : ", not " + QuotedLine(line.bytes))});
    checker.Line(line);
  }
  checker.End();
  // Findings about a whole passage or topic are made late but carry the header's line. The stable
  // sort moves them up and keeps those of one line in the order they were found.
  std::stable_sort(report.faults.begin(), report.faults.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return report;
}

namespace {

// Only 1 takes the singular, so an empty report reads "0 topics".
std::string Counted(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Gives, for example, "1 topic, 3 passages, 24 text lines in 30 lines".
std::string CheckSummary(const CheckReport& report) {
  return Counted(report.topics, "topic", "topics") + ", " +
         Counted(report.passages, "passage", "passages") + ", " +
         Counted(report.text_lines, "text line", "text lines") + " in " +
         Counted(report.file_lines, "line", "lines");
}

// Works in two passes: the first turns each source line into stored bytes, the second makes the
// topic headers, whose counts depend on later lines. A line with an error is left out and the work
// goes on, so bytes is filled even when errors is not empty; the caller has to look at errors.
BuildResult BuildStoryFile(std::string_view source) {
  BuildResult result;
  // A byte order mark would otherwise stand before the "@" or "#" of the first line and keep it
  // from being recognised.
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  std::vector<std::string> lines;
  std::vector<bool> counted;  // topic headers whose count is filled in below
  int number = 0;
  auto error = [&](std::string message) { result.errors.push_back({number, std::move(message)}); };
  // Keeps the three lists in step. Comments, @words and faulty lines store nothing, so
  // source_lines is what leads from a stored line back to its source line.
  auto add = [&](std::string bytes, bool count_me) {
    lines.push_back(std::move(bytes));
    counted.push_back(count_me);
    result.source_lines.push_back(number);
  };
  while (!source.empty()) {
    ++number;
    const auto lf = source.find('\n');
    std::string_view line = source.substr(0, lf);
    source.remove_prefix(lf == std::string_view::npos ? source.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The number has already gone up, so comments count in the line numbers of messages. An empty
    // line is not skipped; it is stored as an empty line.
    if (!line.empty() && line.front() == '#') continue;
    // The line as typed, quoted so that the teacher can search for it.
    const std::string_view typed = line;
    auto error_in = [&](std::string message) { error(std::move(message) + ": " + Quoted(typed)); };
    // A line that is not valid UTF-8 is reported without a quote. It is known by the wording of
    // the reason, so that wording in ToCp862 and the search here must change together.
    auto cannot_store = [&](const std::string& why) {
      if (why.find("not valid UTF-8") != std::string::npos) {
        error(why);
      } else {
        error_in(why);
      }
    };
    std::string why;
    if (!line.empty() && line.front() == '@') {
      // With no space in the line, the whole line is the marker and the rest is empty.
      const auto space = line.find(' ');
      const std::string_view marker = line.substr(0, space);
      const std::string_view rest =
          space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
      // Raw text is stored in the order given, without VisualOrder and without the header tests,
      // and blanks after the first space are kept. It may therefore be a header itself: a raw
      // topic header keeps its own count, and a raw passage header is counted for the topic above
      // it.
      if (marker == "@raw") {
        auto bytes = ToCp862(rest, why);
        if (!bytes) {
          cannot_store(why);
          continue;
        }
        add(std::move(*bytes), false);
        continue;
      }
      if (marker == "@words") {
        // Only the tools read these; the game never sees them.
        std::string_view words = TrimBlanks(rest);
        while (!words.empty()) {
          // With no further space find gives npos, which min turns into the end of the text. The
          // words stay in UTF-8.
          const auto end = std::min(words.find(' '), words.size());
          result.words.emplace_back(words.substr(0, end));
          words = TrimBlanks(words.substr(end));
        }
        continue;
      }
      if (marker != "@topic" && marker != "@passage") {
        error("unknown marker " + Quoted(marker) +
              ": use @topic, @passage, @raw or @words, and \\@ for a text line that begins "
              "with @");
        continue;
      }
      const std::string_view title = TrimBlanks(rest);
      auto stored = ToCp862(title, why);
      if (!stored) {
        cannot_store(why);
        continue;
      }
      // A mark inside a topic title would be taken for the one that ends it, and the rest would be
      // read as part of the count.
      if (stored->find(kHeaderMark) != std::string::npos) {
        error_in("a title cannot hold the header mark \u25A0");
        continue;
      }
      const std::string visual = VisualOrder(*stored);
      if (marker == "@topic") {
        // Tested before visual.front() below, which needs at least one byte.
        if (title.empty()) {
          error("a topic needs a title: @topic TITLE");
          continue;
        }
        if (visual.front() == 'P') {
          // The game takes a header whose second byte is "P" for a passage header.
          error_in(
              "a topic title that ends with a Latin word beginning with P would be read as a "
              "passage header; end it with a Hebrew word");
          continue;
        }
        add(visual, true);  // the header is made once its passages are counted
      } else {
        add(PassageHeaderBytes(title.empty() ? std::nullopt
                                             : std::optional<std::string_view>(visual)),
            false);
      }
      continue;
    }
    // Only one backslash is taken off, so a text that begins with a backslash is written with two.
    if (!line.empty() && line.front() == '\\') line.remove_prefix(1);
    auto stored = ToCp862(line, why);
    if (!stored) {
      cannot_store(why);
      continue;
    }
    std::string visual = VisualOrder(*stored);
    const std::string_view trimmed = TrimBlanks(visual);
    // Leading blanks do not help, since the passage loader stops at a mark after blanks too.
    if (!trimmed.empty() && trimmed.front() == kHeaderMark) {
      error_in(
          "a text line that ends with \u25A0 would be read as a header; use @topic or @passage");
      continue;
    }
    add(std::move(visual), false);
  }
  // Topic headers carry the number of their passages; make them now that all lines are known.
  std::vector<std::string> probe = lines;
  // The bare titles are not yet recognisable as topic headers, so the counting is done on a copy
  // with full headers. The 0 is only a filler, since the counting does not read it.
  for (std::size_t i = 0; i < probe.size(); ++i)
    if (counted[i]) probe[i] = TopicHeaderBytes(lines[i], 0);
  const auto counts = ActualCounts(probe);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The entry still holds the bare title here and is replaced by the finished header.
    if (counted[i]) lines[i] = TopicHeaderBytes(lines[i], counts[i]);
    result.bytes += lines[i];
    result.bytes += "\r\n";
  }
  return result;
}

// Writes a line in its simple form only when building that form would give back the very same
// bytes; anything else goes out as @raw.
std::string DumpStoryFile(const std::vector<StoredLine>& lines) {
  std::vector<std::string> bytes;
  for (const auto& line : lines) bytes.push_back(line.bytes);
  // The build writes the real number of passages into a topic header. A header that says 5 when 4
  // follow can therefore not be written as @topic and stays raw.
  const auto counts = ActualCounts(bytes);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::string& line = bytes[i];
    std::string source;
    if (IsTopicLine(line)) {
      const TopicHeader header = SplitTopicHeader(line);
      const std::string title = Reading(header.title);
      source = "@topic " + title;
      // The build trims titles and refuses empty ones, so a title with blanks at its ends or no
      // title at all also goes out raw.
      if (TrimBlanks(title) != title || header.title.empty() ||
          TopicHeaderBytes(header.title, counts[i]) != line)
        source.clear();
    } else if (IsPassageLine(line)) {
      const auto title = PassageHeaderTitle(line);
      if (!title) {
        // Bytes after the "P" that are not set off by a second mark would be lost with @passage.
        source = line == PassageHeaderBytes(std::nullopt) ? "@passage" : "";
      } else {
        const std::string reading = Reading(*title);
        // A title that holds the header mark cannot be written after @passage.
        if (!title->empty() && title->find(kHeaderMark) == std::string::npos &&
            TrimBlanks(reading) == reading && PassageHeaderBytes(*title) == line)
          source = "@passage " + reading;
      }
    } else {
      const std::string reading = Reading(line);
      // Without a backslash in front, the build would take such a line for a marker or a comment,
      // or would drop its own first backslash.
      const bool escape = !reading.empty() && (reading.front() == '@' || reading.front() == '#' ||
                                               reading.front() == '\\');
      std::string why;
      // Tries the way back: the reading text must convert and reorder to the stored bytes exactly.
      const auto back = ToCp862(reading, why);
      const std::string_view trimmed = TrimBlanks(line);
      if (back && VisualOrder(*back) == line && (trimmed.empty() || trimmed.front() != kHeaderMark))
        source = (escape ? "\\" : "") + reading;
      // An empty source normally means that the simple form failed, but for an empty line it is
      // the right form, so that line is written here and not as @raw.
      if (!source.empty() || line.empty()) {
        out += source + "\n";
        continue;
      }
    }
    // What the simple forms cannot say exactly is written byte for byte.
    if (source.empty()) source = "@raw " + Utf8FromCp862(line);
    out += source + "\n";
  }
  return out;
}

// A passage without a title gets an empty entry, so that positions in the list match passage
// numbers. Passages before the first topic are left out.
std::vector<StoryTopic> StoryTitles(const std::vector<StoredLine>& lines) {
  std::vector<StoryTopic> topics;
  for (const auto& line : lines) {
    if (IsTopicLine(line.bytes)) {
      topics.push_back({Reading(SplitTopicHeader(line.bytes).title), {}});
    } else if (IsPassageLine(line.bytes) && !topics.empty()) {
      topics.back().passages.push_back(Reading(PassageHeaderTitle(line.bytes).value_or("")));
    }
  }
  return topics;
}

// Uses Finding for a line number with its text, not for a fault.
std::vector<Finding> ShownTexts(const std::vector<StoredLine>& lines) {
  std::vector<Finding> texts;
  bool in_topic = false, in_passage = false;
  for (const auto& line : lines) {
    if (IsTopicLine(line.bytes)) {
      in_topic = true;
      // Text between a topic header and its first passage header is not shown, so the passage
      // above ends here.
      in_passage = false;
      texts.push_back({line.number, Reading(SplitTopicHeader(line.bytes).title)});
    } else if (IsPassageLine(line.bytes)) {
      in_passage = in_topic;  // a passage before the first topic is never shown
      if (!in_passage) continue;
      // A passage without a title adds nothing here, unlike in StoryTitles.
      if (const auto title = PassageHeaderTitle(line.bytes))
        texts.push_back({line.number, Reading(*title)});
    } else if (in_passage && !TrimBlanks(line.bytes).empty()) {
      texts.push_back({line.number, Reading(line.bytes)});
    }
  }
  return texts;
}

// Returns an empty string when the file was read, otherwise the reason why not.
std::string ReadWholeFile(const std::string& path, std::string& contents) {
  std::error_code error;
  // Tested before opening, since on some systems a folder opens as a stream and fails only when
  // read. The error argument makes a failed query return false instead of throwing.
  if (std::filesystem::is_directory(path, error)) return "it is a folder";
  // Binary mode keeps CR LF and Ctrl-Z as they are; text mode on Windows would change them before
  // SplitStoryLines sees them.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::filesystem::exists(path, error) ? "it cannot be opened" : "no such file";
  try {
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return "a read error";
  }
  // An empty file is no error here; NotAStoryFile is what reports it.
  return in.bad() ? "a read error" : "";
}
