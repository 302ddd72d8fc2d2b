/*
 * Holds the one language setting that the whole program shares, and builds each message by picking
 * its English or Hebrew form and filling in the numbered marks.
 */
#include "words.h"

#include <vector>

namespace {

ToolLanguage language_in_force = ToolLanguage::kEnglish;

}  // namespace

void SetToolLanguage(ToolLanguage language) {
  language_in_force = language;
}

ToolLanguage CurrentToolLanguage() {
  return language_in_force;
}

std::string Say(std::string_view english, std::string_view hebrew,
                std::initializer_list<std::string_view> args) {
  const std::string_view form = language_in_force == ToolLanguage::kHebrew ? hebrew : english;
  const std::vector<std::string_view> values(args);
  std::string out;
  for (std::size_t i = 0; i < form.size(); ++i) {
    if (form[i] == '%' && i + 1 < form.size() && form[i + 1] >= '1' && form[i + 1] <= '9') {
      const auto k = static_cast<std::size_t>(form[i + 1] - '1');
      // "%2" with only one argument adds nothing, yet the mark is still skipped.
      if (k < values.size()) out += values[k];
      ++i;
      continue;
    }
    out.push_back(form[i]);
  }
  return out;
}
