// UTF-8, the text of the terminal and of the teachers' story sources, read one code point at a
// time. Strict: an overlong form, a surrogate, a code point beyond U+10FFFF, a stray continuation
// byte or a character cut short is no character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Bytes in one at a time; says when a character is complete. After an error it starts afresh, so
// the byte that broke a character may begin the next one (the caller feeds it again).
class Utf8Decoder {
 public:
  enum class Result { kMore, kDone, kError };
  Result Feed(std::uint8_t byte);
  // The character that the last kDone completed.
  char32_t CodePoint() const { return code_point_; }
  // True while a character has begun and waits for more bytes.
  bool Pending() const { return left_ > 0; }
  void Reset() { left_ = 0; }

 private:
  char32_t code_point_ = 0;
  char32_t lowest_ = 0;  // the smallest code point of the form begun, below which it is overlong
  int left_ = 0;
};

// The code point at the front of text, taken off it; nullopt (text left as it was) when the bytes
// there are not UTF-8.
std::optional<char32_t> TakeUtf8CodePoint(std::string_view& text);

// Text from outside (a folder's name, a line of a teacher's source) made safe to print on a
// terminal: every control character (C0, DEL, C1) and every byte that is not UTF-8 becomes "?", so
// nothing in it can act on the terminal. The rest stays as it was.
std::string PrintableUtf8(std::string_view text);
