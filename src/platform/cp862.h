// Code page 862, the character set of the game's screen and files: ASCII below 0x80, the Hebrew
// letters alef to tav at 0x80-0x9A, and the graphic glyphs of the PC (box drawing, blocks, the
// glyphs of the control bytes) elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The glyph that a byte shows on the screen, as a Unicode code point. Control bytes give their
// graphic glyphs (0x16 is U+25AC "▬"), never a control character.
char32_t Cp862Glyph(std::uint8_t byte);
// The byte whose glyph or character is the code point; nullopt when code page 862 has none.
// Printable ASCII maps to itself; the control-byte glyphs map back to their bytes.
std::optional<std::uint8_t> Cp862FromUnicode(char32_t code_point);

// Called by every host's key decoder for a typed character: printable ASCII as itself (the game
// maps Latin letters to Hebrew ones) and the upper half of the code page (the Hebrew letters among
// it); nullopt for the rest, so that a typed control-byte picture ("♥") can never pose as Ctrl-C.
std::optional<std::uint8_t> TypedCharacterByte(char32_t code_point);

// UTF-8 to code page 862; nullopt when the text is not valid UTF-8 or holds a character that the
// code page lacks. Control characters (below 0x20) pass through as their own bytes.
std::optional<std::string> Cp862FromUtf8(std::string_view utf8);
// Code page 862 to UTF-8, each byte as its glyph; bytes below 0x20 and 0x7F as their glyphs too.
std::string Utf8FromCp862(std::string_view cp862);
// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, char32_t code_point);
