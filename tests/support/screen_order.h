// Texts as the screen shows them: the game stores Hebrew in visual order, so a test that reads the
// screen left to right writes its expectation in reading order and turns it with this.
#pragma once

#include <string>
#include <string_view>

// UTF-8 in reading order to UTF-8 in the screen's left-to-right order, by the game's own rule
// (the same as Heb, glyphs back to UTF-8). Characters the screen cannot show abort.
std::string ScreenOrder(std::string_view utf8_reading_order);
