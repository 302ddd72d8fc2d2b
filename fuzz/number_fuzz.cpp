// The whole-number reading of the passage counts: any text gives a number and never more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "stories/story_index.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::int16_t value = ReadWholeNumber(text);
  // Plain decimal digits that fit are read exactly.
  bool digits = !text.empty() && text.size() <= 4;
  for (char c : text) digits = digits && c >= '0' && c <= '9';
  if (digits && value != static_cast<std::int16_t>(std::atoi(std::string(text).c_str()))) {
    std::abort();
  }
  return 0;
}
