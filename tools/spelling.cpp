/*
 * Cuts the shown texts into Hebrew words and warns of those that neither the teacher's list nor
 * the dictionary accepts. Texts and teacher's words are compared as code points, so front letters
 * can be dropped one at a time; a word goes back to UTF-8 for the dictionary and the message. The
 * report then feeds the merged list, the summary and the advice, where a notice that is not empty
 * means the spelling was not checked.
 */
#include "spelling.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include "words.h"

namespace {

constexpr char32_t kAlef = 0x05D0;
constexpr char32_t kTav = 0x05EA;
// The letters that Hebrew writes joined to the front of a word: and, the, in, as, to, from, that.
constexpr std::u32string_view kPrefixLetters = U"\u05D5\u05D4\u05D1\u05DB\u05DC\u05DE\u05E9";
constexpr std::size_t kMostPrefixLetters = 3;  // וכשה..., ומה...

bool IsHebrewLetter(char32_t c) {
  return c >= kAlef && c <= kTav;
}

// The code points of a UTF-8 text; a byte that is not UTF-8 stands for itself and is no letter.
std::u32string CodePoints(std::string_view s) {
  std::u32string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<std::uint8_t>(s[i]);
    // A stray continuation byte (0x80 to 0xBF) also lands in the last case, and the b0 >= 0xC0
    // test below rejects it.
    const std::size_t length = b0 < 0x80             ? 1
                               : (b0 & 0xE0) == 0xC0 ? 2
                               : (b0 & 0xF0) == 0xE0 ? 3
                                                     : 4;
    char32_t cp = length == 1   ? b0
                  : length == 2 ? b0 & 0x1FU
                  : length == 3 ? b0 & 0x0FU
                                : b0 & 0x07U;
    // The length test comes first so that the loop never reads past the end of a character cut
    // short.
    bool valid = i + length <= s.size() && (length == 1 || b0 >= 0xC0) && b0 < 0xF8;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto b = static_cast<std::uint8_t>(s[i + k]);
      valid = (b & 0xC0) == 0x80;
      // Each continuation byte adds six bits: D7 90 gives 0x17, then 0x17 << 6 | 0x10 = 0x05D0,
      // alef.
      cp = (cp << 6) | (b & 0x3FU);
    }
    out.push_back(valid ? cp : 0xFFFD);
    // After a bad byte, decoding tries again at the very next one, so a broken character does not
    // swallow a good one after it.
    i += valid ? length : 1;
  }
  return out;
}

std::string Utf8(std::u32string_view word) {
  std::string out;
  for (const char32_t c : word) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {  // the words hold only Hebrew letters and ASCII marks
      // Two bytes reach only to U+07FF. WordsOf keeps U+FFFD out of its words, so it does not
      // arrive here.
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

// A teacher's word passes as written and with up to three front letters joined to it.
bool Allowed(std::u32string_view word, const std::set<std::u32string, std::less<>>& allowed) {
  // The word is tried whole, then without its first one, two and three letters, as long as a
  // letter remains. With לבובי allowed, ולבובי fails whole, ו is a front letter, and the rest
  // matches.
  for (std::size_t front = 0; front <= kMostPrefixLetters && front < word.size(); ++front) {
    if (allowed.find(word.substr(front)) != allowed.end()) return true;
    if (kPrefixLetters.find(word[front]) == std::u32string_view::npos) return false;
  }
  return false;
}

std::vector<std::u32string> WordsOf(std::u32string_view text) {
  std::vector<std::u32string> words;
  std::u32string word;
  // The extra step past the end reads c as 0, which is no letter, and so stores a word that ends
  // the text.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const char32_t c = i < text.size() ? text[i] : 0;
    // A mark stays only between two letters: צה"ל is one word, while quotes around a word fall
    // away.
    const bool inside_mark = (c == U'\'' || c == U'"') && !word.empty() && i + 1 < text.size() &&
                             IsHebrewLetter(text[i + 1]);
    if (IsHebrewLetter(c) || inside_mark) {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is cleared before the next word.
      word.clear();
    }
  }
  return words;
}

}  // namespace

std::vector<std::string> HebrewWords(std::string_view utf8) {
  std::vector<std::string> words;
  for (const auto& word : WordsOf(CodePoints(utf8))) words.push_back(Utf8(word));
  return words;
}

SpellingReport CheckSpellingWith(const std::vector<StoredLine>& lines,
                                 const std::vector<std::string>& allowed,
                                 const HebrewDictionary& dictionary) {
  SpellingReport report;
  std::set<std::u32string, std::less<>> teacher_words;
  // The teacher's words go in as given, not cut by WordsOf, so an entry with a space in it would
  // match nothing.
  for (const auto& word : allowed) teacher_words.insert(CodePoints(word));
  for (const auto& text : ShownTexts(lines))
    for (const auto& word : WordsOf(CodePoints(text.message)))
      if (!Allowed(word, teacher_words) && !dictionary.Knows(Utf8(word)))
        report.warnings.push_back({text.line, Say("warning: unknown word \"%1\"",
                                                  "אזהרה: המילה \"%1\" אינה במילון (אם היא נכונה, "
                                                  "כתבו אותה בשורת \u2068@words\u2069)",
                                                  {Utf8(word)})});
  return report;
}

std::vector<Finding> WithWarnings(std::vector<Finding> faults, const SpellingReport& spelling) {
  faults.insert(faults.end(), spelling.warnings.begin(), spelling.warnings.end());
  // The stable sort keeps the order of insertion within a line, so faults stand before the
  // warnings of the same line.
  std::stable_sort(faults.begin(), faults.end(),
                   [](const Finding& a, const Finding& b) { return a.line < b.line; });
  return faults;
}

std::string UnknownWordsSummary(const SpellingReport& spelling) {
  // An empty text here differs from ", 0 unknown words", which says that the check ran and found
  // none.
  if (!spelling.notice.empty()) return "";
  const std::size_t n = spelling.warnings.size();
  return ", " + std::to_string(n) + (n == 1 ? " unknown word" : " unknown words");
}

std::string SpellingAdvice(const SpellingReport& spelling) {
  if (!spelling.notice.empty()) return spelling.notice;
  if (!spelling.warnings.empty())
    return "add the words that are right to an @words line of the source";
  return "";
}
