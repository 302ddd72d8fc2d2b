// Boxes, frames and the labelled lines of the menus, drawn with the box characters of code page
// 862 through the screen unit. Texts handed in are already in visual order.
#pragma once

#include <string_view>

// Writes a text with its first character at column, row (1-based), in TextAttribute.
void WriteAt(int column, int row, std::string_view text);
// Single-line box whose inside is blanked; frame in the caller's foreground colour.
void DrawBox(int x1, int y1, int x2, int y2, int background);
// Double-line frame in the caller's foreground colour; the inside is not touched.
void DrawDoubleFrame(int x1, int y1, int x2, int y2, int background);
// Single-line frame in the caller's foreground colour; ends with the foreground white.
void DrawFrame(int x1, int y1, int x2, int y2, int background);
// Blanks over exactly the cells of a frame with the same corners.
void EraseFrame(int x1, int y1, int x2, int y2, int background);
// The settings screen's information line: the value in white, " :" and the label in yellow, the
// label ending at column 59. Leaves the foreground yellow.
void ShowInfoLine(int row, std::string_view label, std::string_view value);
// Sets or clears the blink bit of columns 11 to 69 of a row.
void BlinkLine(int row, bool on);
// The game's name in a yellow double frame at the top of the 80-column screen, in the given ink
// (the settings screen's black, a help page's own colour). Leaves that ink on yellow.
void DrawTitleBlock(int ink);
// One text from column 39 - length div 2 in the given colours, which stay set.
void ShowCentred(int foreground, int background, int row, std::string_view text);
