// A set of the numbers 0 to 255 in 32 bytes: member k is bit (k mod 8) of byte (k div 8), bit 0
// the least significant. The teacher file is read straight into such sets, so the layout is fixed.
#pragma once

#include <array>
#include <cstdint>

struct NumberSet {
  std::array<std::uint8_t, 32> bytes{};

  bool Contains(int k) const {
    if (k < 0 || k > 255) return false;
    return (bytes[static_cast<unsigned>(k) / 8] >> (static_cast<unsigned>(k) % 8) & 1U) != 0;
  }
  void Add(int k) {
    if (k < 0 || k > 255) return;
    bytes[static_cast<unsigned>(k) / 8] |=
        static_cast<std::uint8_t>(1U << (static_cast<unsigned>(k) % 8));
  }
  void Remove(int k) {
    if (k < 0 || k > 255) return;
    bytes[static_cast<unsigned>(k) / 8] &=
        static_cast<std::uint8_t>(~(1U << (static_cast<unsigned>(k) % 8)));
  }
  void Clear() { bytes.fill(0); }
  bool Empty() const {
    for (auto b : bytes)
      if (b != 0) return false;
    return true;
  }
  friend bool operator==(const NumberSet&, const NumberSet&) = default;
};

static_assert(sizeof(NumberSet) == 32, "the teacher file's sets are 32 bytes each");
