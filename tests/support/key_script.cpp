#include "support/key_script.h"

#include <array>

#include "ui/keys.h"

namespace {

// The scan code of each extended key the game knows, found through the game's own table, so the
// scripts and WaitKey can never disagree. 0 for the codes of plain keys.
const std::array<std::uint8_t, 256>& ScanCodes() {
  static const std::array<std::uint8_t, 256> scans = [] {
    std::array<std::uint8_t, 256> table{};
    for (int scan = 255; scan >= 1; --scan) {
      const std::uint8_t key = ExtendedKeyCode(static_cast<std::uint8_t>(scan));
      if (key != 0) table[key] = static_cast<std::uint8_t>(scan);
    }
    return table;
  }();
  return scans;
}

}  // namespace

void AddGameKey(HeadlessConsole& console, std::uint8_t key) {
  const std::uint8_t scan = ScanCodes()[key];
  if (scan != 0) {
    console.AddExtendedKey(scan);
  } else {
    console.AddKey(key);
  }
}

void AddGameKeys(HeadlessConsole& console, std::span<const std::uint8_t> keys) {
  for (std::uint8_t key : keys) AddGameKey(console, key);
}

void AddGameKeys(HeadlessConsole& console, std::initializer_list<std::uint8_t> keys) {
  AddGameKeys(console, std::span<const std::uint8_t>(keys.begin(), keys.size()));
}
