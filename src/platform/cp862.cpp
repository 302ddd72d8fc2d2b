/*
 * Translates both ways between code page 862 bytes and Unicode through two constant glyph tables.
 * Byte to glyph is an index into a table; glyph to byte searches the same tables, so an edited
 * entry changes both directions together. The UTF-8 functions walk a whole text and pass each
 * character through these single-character lookups, while typed characters go through a narrower
 * filter over the same search. Nothing here keeps state between calls.
 */
#include "platform/cp862.h"

#include <array>

#include "platform/utf8.h"

namespace {

// Glyphs of 0x00-0x1F (the PC's control-byte pictures) and of 0x80-0xFF.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// The place in the table is the byte less 0x80, so the order is the code page itself: 0x9B is
// entry 27, the cent sign. An entry put in or left out shifts every glyph after it.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 0x80-0x9A: alef to tav, each final form just before its ordinary form.
    U'\u05D0', U'\u05D1', U'\u05D2', U'\u05D3', U'\u05D4', U'\u05D5', U'\u05D6', U'\u05D7',
    U'\u05D8', U'\u05D9', U'\u05DA', U'\u05DB', U'\u05DC', U'\u05DD', U'\u05DE', U'\u05DF',
    U'\u05E0', U'\u05E1', U'\u05E2', U'\u05E3', U'\u05E4', U'\u05E5', U'\u05E6', U'\u05E7',
    U'\u05E8', U'\u05E9', U'\u05EA', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

}  // namespace

char32_t Cp862Glyph(std::uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return U'\u2302';
  if (byte < 0x80) return byte;
  return kHighGlyphs[byte - 0x80U];
}

std::optional<std::uint8_t> TypedCharacterByte(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
  if (code_point < 0x80) return std::nullopt;
  const std::optional<std::uint8_t> byte = Cp862FromUnicode(code_point);
  // The search also finds the low glyphs: U+2665 comes back as 3 and U+2302 as 0x7F, and both are
  // turned away here. Alef, U+05D0, gives 0x80 and passes.
  if (byte && *byte >= 0x80) return byte;
  return std::nullopt;
}

std::optional<std::uint8_t> Cp862FromUnicode(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<std::uint8_t>(code_point);
  if (code_point == U'\u2302') return 0x7F;
  // Starts at 1 because byte 0 shows as a space, and a space has already gone back as 0x20. Byte 0
  // therefore does not survive a trip through its glyph.
  for (unsigned b = 1; b < 0x20; ++b)
    if (kLowGlyphs[b] == code_point) return static_cast<std::uint8_t>(b);
  for (unsigned b = 0; b < 0x80; ++b)
    if (kHighGlyphs[b] == code_point) return static_cast<std::uint8_t>(0x80 + b);
  return std::nullopt;
}

// The lead byte carries the top bits and each later byte six more: U+05D0 becomes D7 90, U+25AC
// becomes E2 96 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::optional<std::string> Cp862FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  while (!utf8.empty()) {
    // Takes the character off the front of the view, which is what brings the loop to its end.
    const std::optional<char32_t> code_point = TakeUtf8CodePoint(utf8);
    if (!code_point) return std::nullopt;
    const char32_t cp = *code_point;
    // Must come before the lookup, which knows no control characters: a line feed would otherwise
    // make the whole text fail.
    if (cp < 0x20 || cp == 0x7F) {
      out.push_back(static_cast<char>(cp));
      continue;
    }
    const auto byte = Cp862FromUnicode(cp);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string Utf8FromCp862(std::string_view cp862) {
  std::string out;
  // Only a first guess: a box-drawing glyph takes three bytes, and the string then grows.
  out.reserve(cp862.size() * 2);
  for (char c : cp862) AppendUtf8(out, Cp862Glyph(static_cast<std::uint8_t>(c)));
  return out;
}
