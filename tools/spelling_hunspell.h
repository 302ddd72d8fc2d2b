// Hunspell's side of the spelling check: the dictionary opened once from its .aff and .dic, for the
// tools (a run each) and for the page's workshop (kept while the page is open).
#pragma once

#include <memory>
#include <string>

#include "spelling.h"

class Hunspell;

class HunspellDictionary : public HebrewDictionary {
 public:
  // path is the dictionary's files without their endings (/usr/share/hunspell/he_IL).
  explicit HunspellDictionary(std::string path);
  ~HunspellDictionary() override;
  HunspellDictionary(const HunspellDictionary&) = delete;
  HunspellDictionary& operator=(const HunspellDictionary&) = delete;

  // Why it cannot be used, or empty.
  const std::string& problem() const { return problem_; }
  bool Knows(const std::string& word) const override;

 private:
  std::string path_;
  std::string problem_;
  std::unique_ptr<Hunspell> hunspell_;
  bool latin8_ = false;
};
