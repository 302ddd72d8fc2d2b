// Display texts are stored in visual order: the console writes left to right, so a Hebrew text is
// kept in the order its characters stand on the screen. The rule: cut the text into units (a run
// of Latin letters, digits and arrow glyphs; the Enter glyph "<─┘"; any other single character),
// reverse the units, each run keeping its own order, and exchange "(" and ")". It is its own
// inverse.
#pragma once

#include <string>
#include <string_view>

// Reading order to visual order (and back), on code page 862 bytes.
std::string VisualOrder(std::string_view cp862_text);
// A Hebrew text written in the code as UTF-8 in reading order, as the screen stores it: code page
// 862 in visual order. Characters that the code page lacks are a programming error and abort.
std::string Heb(std::string_view utf8_reading_order);
