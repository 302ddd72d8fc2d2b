// What the tools know of Hebrew as teachers type it: the marks that a word processor leaves in a
// pasted text (vowel points, cantillation, direction marks), which the game cannot show, and the
// final and plain forms of the five letters that have both (ך ם ן ף ץ, כ מ נ פ צ).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "story_file.h"

// Vowel points and cantillation marks (U+0591 to U+05C7, not the punctuation among them) and the
// direction marks U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069.
enum class PastedMark { kNone, kPoint, kCantillation, kDirection };
PastedMark PastedMarkKind(char32_t code_point);

// The UTF-8 text without those marks; any other character, and bytes that are not UTF-8, stay.
std::string WithoutPastedMarks(std::string_view utf8);

// One warning for each word of the shown texts (titles and passage lines) with a final form
// before another letter of the word (שךל) or a plain form as its last letter (שלומ). A letter
// alone, and a letter before an apostrophe or a double quote (צ'יפס, ג', מנכ"ל) are left alone.
std::vector<Finding> LetterFormWarnings(const std::vector<StoredLine>& lines);
