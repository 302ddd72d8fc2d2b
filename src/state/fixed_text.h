// Length-prefixed texts with a fixed maximum, as the game's tables hold them: assigning a longer
// text keeps its first characters. The bytes are code page 862, display texts in visual order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t Max>
class FixedText {
  static_assert(Max >= 1 && Max <= 255, "a text holds at most 255 characters");

 public:
  FixedText() = default;
  FixedText(std::string_view text) { Assign(text); }  // NOLINT: texts convert as in the old code
  FixedText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }

  static constexpr std::size_t kMax = Max;

  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  // 0-based access for C++ loops; Byte1 is the 1-based view the game's rules are written in.
  char operator[](std::size_t i) const { return chars_[i]; }
  std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(chars_[i]); }
  std::uint8_t Byte1(int pos) const {
    return static_cast<std::uint8_t>(chars_[static_cast<std::size_t>(pos - 1)]);
  }
  void SetByte1(int pos, std::uint8_t value) {
    chars_[static_cast<std::size_t>(pos - 1)] = static_cast<char>(value);
  }

  // Appending past the maximum drops what does not fit.
  void Append(std::string_view more) {
    for (char c : more) {
      if (length_ == Max) return;
      chars_[length_++] = c;
    }
  }
  void PushBack(char c) { Append(std::string_view(&c, 1)); }
  void Clear() { length_ = 0; }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

 private:
  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(text.size() < Max ? text.size() : Max);
    for (std::size_t i = 0; i < length_; ++i) chars_[i] = text[i];
  }

  std::uint8_t length_ = 0;
  std::array<char, Max> chars_{};
};

using Text = FixedText<255>;
using TitleText = FixedText<40>;
using LineText = FixedText<60>;
using WrongText = FixedText<6>;
