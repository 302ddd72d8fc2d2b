// The story tool's spelling check for teachers: the Hebrew words of every title and passage line
// against Hunspell's Hebrew dictionary. Unknown words are warnings, never faults.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "story_file.h"

// Where the dictionary is looked for: ZIMRONA_HUNSPELL_DICT names it (its .aff and .dic without
// the ending), otherwise the usual place, /usr/share/hunspell/he_IL.
std::string HebrewDictionaryPath();

// The Hebrew words of a UTF-8 text, in its order: runs of Hebrew letters, with an apostrophe or
// a double quote between two letters kept inside (ג'ירפה, צה"ל).
std::vector<std::string> HebrewWords(std::string_view utf8);

struct SpellingReport {
  std::vector<Finding> warnings;  // one for each unknown word, in line order
  std::string notice;             // why the spelling was not checked, or empty
};

// The Hebrew dictionary the check asks: Hunspell's for the tools (spelling_hunspell.cpp), the
// page's for its workshop. A word comes as UTF-8, Hebrew letters with ' or " inside.
class HebrewDictionary {
 public:
  virtual ~HebrewDictionary() = default;
  virtual bool Knows(const std::string& word) const = 0;
};

// Checks every word that a pupil reads in these lines against the dictionary given.
SpellingReport CheckSpellingWith(const std::vector<StoredLine>& lines,
                                 const std::vector<std::string>& allowed,
                                 const HebrewDictionary& dictionary);

// With Hunspell's dictionary at HebrewDictionaryPath(); without one, a notice and no warnings.
// Checks every word that a pupil reads in these lines. A word of `allowed` (a teacher's @words)
// passes, and so does it after the letters that Hebrew joins to the front of a word (ולבובי).
SpellingReport CheckSpelling(const std::vector<StoredLine>& lines,
                             const std::vector<std::string>& allowed);

// The faults with the warnings among them, in line order.
std::vector<Finding> WithWarnings(std::vector<Finding> faults, const SpellingReport& spelling);
// ", 2 unknown words" for a summary line; nothing when the spelling was not checked.
std::string UnknownWordsSummary(const SpellingReport& spelling);
// Why the spelling was not checked, or how to allow a word that is right, or nothing.
std::string SpellingAdvice(const SpellingReport& spelling);
