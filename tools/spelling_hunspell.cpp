/*
 * Opens a Hunspell dictionary and asks it about single words, recoding them when the dictionary is
 * not in UTF-8. A missing file or an unknown encoding leaves a text in problem() instead of
 * throwing. Callers must find problem() empty before they call Knows, because hunspell_ stays null
 * when a file is missing; CheckSpelling keeps this order and turns a problem into the report's
 * notice.
 */
#include "spelling_hunspell.h"

#include <cstdlib>
#include <filesystem>
#include <hunspell.hxx>
#include <memory>

#include "words.h"

namespace {

constexpr std::string_view kUsualDictionary = "/usr/share/hunspell/he_IL";

}  // namespace

HunspellDictionary::HunspellDictionary(std::string path) : path_(std::move(path)) {
  // Both files are looked for before Hunspell opens them; the error argument makes a failed lookup
  // count as a missing file instead of throwing.
  for (const char* ending : {".aff", ".dic"}) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path_ + ending, error)) {
      problem_ = Say("no Hebrew dictionary at %1 (.aff and .dic)",
                     "אין מילון עברי ב־\u2068%1\u2069 (קובצי \u2068.aff\u2069 ו־\u2068.dic\u2069)",
                     {path_});
      return;
    }
  }
  hunspell_ = std::make_unique<Hunspell>((path_ + ".aff").c_str(), (path_ + ".dic").c_str());
  // Hebrew dictionaries come as UTF-8 or as ISO-8859-8, as their SET line says.
  const std::string& set = hunspell_->get_dict_encoding();
  if (set == "UTF-8") {
    latin8_ = false;
  } else if (set == "ISO8859-8" || set == "ISO-8859-8") {
    latin8_ = true;
  } else {
    problem_ = Say("the dictionary %1 is in %2, which this check cannot read",
                   "המילון \u2068%1\u2069 כתוב בקידוד \u2068%2\u2069, שהבדיקה אינה יודעת לקרוא",
                   {path_, set});
  }
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the whole type to
// delete it.
HunspellDictionary::~HunspellDictionary() = default;

bool HunspellDictionary::Knows(const std::string& word) const {
  if (!latin8_) return hunspell_->spell(word);
  // ISO-8859-8 has the letters at 0xE0 to 0xFA; the words hold only letters and ASCII marks.
  std::string bytes;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto b = static_cast<unsigned char>(word[i]);
    // The letters are D7 90 to D7 AA in UTF-8, so the second byte less 0x90 is the place in the
    // alphabet: ל, D7 9C, becomes 0xE0 + 0x0C = 0xEC.
    if (b == 0xD7 && i + 1 < word.size()) {
      bytes.push_back(static_cast<char>(0xE0 + (static_cast<unsigned char>(word[++i]) - 0x90)));
    } else {
      bytes.push_back(word[i]);
    }
  }
  return hunspell_->spell(bytes);
}

std::string HebrewDictionaryPath() {
  const char* named = std::getenv("ZIMRONA_HUNSPELL_DICT");
  // A variable set to nothing counts as not set.
  if (named == nullptr || *named == '\0') return std::string(kUsualDictionary);
  std::string path = named;
  // The name of either file is taken for the pair.
  for (const std::string_view ending : {".aff", ".dic"})
    if (path.size() > ending.size() && path.ends_with(ending))
      path.resize(path.size() - ending.size());
  return path;
}

SpellingReport CheckSpelling(const std::vector<StoredLine>& lines,
                             const std::vector<std::string>& allowed) {
  const HunspellDictionary dictionary(HebrewDictionaryPath());
  if (!dictionary.problem().empty()) {
    SpellingReport report;
    // The warnings stay empty here, so the notice is what tells this report from one without
    // unknown words.
    report.notice =
        dictionary.problem() + Say(": the spelling is not checked", ", ולכן האיות לא נבדק");
    return report;
  }
  return CheckSpellingWith(lines, allowed, dictionary);
}
