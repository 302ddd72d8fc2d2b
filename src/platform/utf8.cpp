/*
 * Decodes UTF-8 one byte at a time and builds two string helpers on that. The lead byte fixes how
 * many bytes must follow and the smallest value allowed, but the value itself is judged only at
 * the last byte. TakeUtf8CodePoint runs a fresh decoder over the front of a view, and
 * PrintableUtf8 repeats it until the view is empty.
 */
#include "platform/utf8.h"

Utf8Decoder::Result Utf8Decoder::Feed(std::uint8_t byte) {
  if (left_ == 0) {
    if (byte < 0x80) {
      code_point_ = byte;
      return Result::kDone;
    }
    // C0 and C1 are left out because two bytes led by them could only spell values below 0x80.
    if (byte >= 0xC2 && byte <= 0xDF) {
      code_point_ = byte & 0x1FU;
      lowest_ = 0x80;
      left_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      code_point_ = byte & 0x0FU;
      lowest_ = 0x800;
      left_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      code_point_ = byte & 0x07U;
      lowest_ = 0x10000;
      left_ = 3;
    } else {
      return Result::kError;  // a continuation byte, or a lead byte of no valid character
    }
    return Result::kMore;
  }
  if ((byte & 0xC0) != 0x80) {
    left_ = 0;
    return Result::kError;
  }
  code_point_ = (code_point_ << 6) | (byte & 0x3FU);
  if (--left_ > 0) return Result::kMore;
  const bool surrogate = code_point_ >= 0xD800 && code_point_ <= 0xDFFF;
  // E0 80 80 arrives here as 0, below 0x800, and F4 90 80 80 as 0x110000.
  if (code_point_ < lowest_ || code_point_ > 0x10FFFF || surrogate) return Result::kError;
  return Result::kDone;
}

std::optional<char32_t> TakeUtf8CodePoint(std::string_view& text) {
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (decoder.Feed(static_cast<std::uint8_t>(text[i]))) {
      case Utf8Decoder::Result::kMore:
        continue;
      case Utf8Decoder::Result::kDone:
        text.remove_prefix(i + 1);
        return decoder.CodePoint();
      case Utf8Decoder::Result::kError:
        return std::nullopt;
    }
  }
  return std::nullopt;  // cut short, or nothing at all
}

std::string PrintableUtf8(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  while (!text.empty()) {
    const std::string_view before = text;
    const std::optional<char32_t> c = TakeUtf8CodePoint(text);
    if (!c) {
      shown += '?';
      // Dropping one byte per failure keeps the loop advancing; a cut-short E2 82 becomes two
      // question marks.
      text.remove_prefix(1);
    } else if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F)) {
      shown += '?';
    } else {
      shown.append(before.substr(0, before.size() - text.size()));
    }
  }
  return shown;
}
