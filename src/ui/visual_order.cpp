/*
 * Converts between reading order and screen order by cutting the text into views of the input and
 * joining them from last to first, with a UTF-8 front end that first converts to code page 862.
 */
#include "ui/visual_order.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/cp862.h"

namespace {

bool InRun(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c >= 0x18 && c <= 0x1B);  // the arrow glyphs ↑ ↓ → ←
}

}  // namespace

std::string VisualOrder(std::string_view text) {
  std::vector<std::string_view> units;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    std::size_t length = 1;
    if (InRun(c)) {
      while (i + length < text.size() && InRun(static_cast<std::uint8_t>(text[i + length])))
        ++length;
    } else if (text.substr(i, 3) == "<\xC4\xD9") {
      length = 3;
    }
    units.push_back(text.substr(i, length));
    i += length;
  }
  std::string out;
  out.reserve(text.size());
  // For example "ab (1" is cut into "ab", " ", "(" and "1", and comes out as "1) ab".
  for (auto it = units.rbegin(); it != units.rend(); ++it) {
    if (*it == "(") {
      out.push_back(')');
    } else if (*it == ")") {
      out.push_back('(');
    } else {
      out.append(*it);
    }
  }
  return out;
}

std::string Heb(std::string_view utf8_reading_order) {
  auto bytes = Cp862FromUtf8(utf8_reading_order);
  if (!bytes) std::abort();
  return VisualOrder(*bytes);
}
