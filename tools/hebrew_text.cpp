/*
 * Sorts code points into marks to strip and characters to keep, and finds Hebrew words with a
 * letter in the wrong form for its place. The stripping works on the UTF-8 bytes and copies what
 * it keeps unchanged; the warnings first decode a shown text into code points, so that positions
 * count letters and not bytes. A byte that is not UTF-8 stops neither: the first copies it, the
 * second puts a non-letter in its place, which ends the word there.
 */
#include "hebrew_text.h"

#include <optional>

#include "platform/cp862.h"
#include "platform/utf8.h"
#include "words.h"

namespace {

constexpr char32_t kAlef = 0x05D0;
constexpr char32_t kTav = 0x05EA;
// Each final form and the plain form it stands for at a word's end.
constexpr struct {
  char32_t final_form, plain;
} kLetterPairs[] = {
    {0x05DA, 0x05DB},  // ך כ
    {0x05DD, 0x05DE},  // ם מ
    {0x05DF, 0x05E0},  // ן נ
    {0x05E3, 0x05E4},  // ף פ
    {0x05E5, 0x05E6},  // ץ צ
};

// The range takes in the five final forms but no vowel points, which lie below it, so a point
// between two letters would split a word.
bool IsHebrewLetter(char32_t c) {
  return c >= kAlef && c <= kTav;
}

std::optional<char32_t> FinalFormOf(char32_t plain) {
  for (const auto& pair : kLetterPairs)
    if (pair.plain == plain) return pair.final_form;
  return std::nullopt;
}

std::optional<char32_t> PlainFormOf(char32_t final_form) {
  for (const auto& pair : kLetterPairs)
    if (pair.final_form == final_form) return pair.plain;
  return std::nullopt;
}

std::string Utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
}

// The code points of a UTF-8 text; a byte that is not UTF-8 becomes U+FFFD, no letter.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string out;
  while (!utf8.empty()) {
    if (const auto cp = TakeUtf8CodePoint(utf8)) {
      out.push_back(*cp);
    } else {
      out.push_back(0xFFFD);
      utf8.remove_prefix(1);
    }
  }
  return out;
}

}  // namespace

PastedMark PastedMarkKind(char32_t c) {
  if (c >= 0x0591 && c <= 0x05AF) return PastedMark::kCantillation;
  // Maqaf (U+05BE), paseq (U+05C0), sof pasuq (U+05C3) and nun hafukha (U+05C6) are punctuation.
  if ((c >= 0x05B0 && c <= 0x05BD) || c == 0x05BF || c == 0x05C1 || c == 0x05C2 || c == 0x05C4 ||
      c == 0x05C5 || c == 0x05C7)
    return PastedMark::kPoint;
  if (c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069))
    return PastedMark::kDirection;
  return PastedMark::kNone;
}

std::string WithoutPastedMarks(std::string_view utf8) {
  std::string out;
  // TakeUtf8CodePoint shortens utf8 by the character it takes, so before minus utf8 is that
  // character's length. For D7 90 D6 B8 (alef and a vowel point) the first two bytes are copied
  // and the last two dropped.
  while (!utf8.empty()) {
    const std::string_view before = utf8;
    const auto cp = TakeUtf8CodePoint(utf8);
    if (!cp) {
      // Moving on by one byte is what ends the loop on bad input.
      out.push_back(utf8.front());
      utf8.remove_prefix(1);
      continue;
    }
    if (PastedMarkKind(*cp) == PastedMark::kNone)
      out.append(before.substr(0, before.size() - utf8.size()));
  }
  return out;
}

std::vector<Finding> LetterFormWarnings(const std::vector<StoredLine>& lines) {
  std::vector<Finding> warnings;
  for (const auto& text : ShownTexts(lines)) {
    const std::u32string s = CodePoints(text.message);
    // Each pass starts at a character not yet seen: a non-letter moves start by one, a word moves
    // it to the word's end.
    for (std::size_t start = 0; start < s.size();) {
      if (!IsHebrewLetter(s[start])) {
        ++start;
        continue;
      }
      std::size_t end = start;
      while (end < s.size() && IsHebrewLetter(s[end])) ++end;
      const std::u32string_view word = std::u32string_view(s).substr(start, end - start);
      // A letter alone names a letter; before ' or " it is an abbreviation or a borrowed sound.
      const bool marked = end < s.size() && (s[end] == U'\'' || s[end] == U'"');
      if (word.size() > 1) {
        // The last letter is left out, since a final form belongs there. In שךל the loop stops at
        // i = 1 and suggests כ; the break allows one such warning a word, but the check of the
        // last letter still runs.
        for (std::size_t i = 0; i + 1 < word.size(); ++i) {
          if (const auto plain = PlainFormOf(word[i])) {
            warnings.push_back(
                {text.line,
                 Say("warning: the final form %1 inside the word \"%2\" (write %3)",
                     "אזהרה: האות הסופית %1 באמצע המילה \"%2\" (צריך לכתוב %3)",
                     {Utf8(word.substr(i, 1)), Utf8(word), Utf8(std::u32string(1, *plain))})});
            break;
          }
        }
        // In מנכ"ל the run of letters ends at the quote, so marked keeps its כ from being
        // reported.
        if (const auto final_form = FinalFormOf(word.back()); final_form && !marked)
          warnings.push_back(
              {text.line, Say("warning: the plain form %1 at the end of the word \"%2\" (write %3)",
                              "אזהרה: בסוף המילה \"%2\" כתובה %1 ולא האות הסופית %3",
                              {Utf8(word.substr(word.size() - 1)), Utf8(word),
                               Utf8(std::u32string(1, *final_form))})});
      }
      start = end;
    }
  }
  return warnings;
}
