// A small range of numbers as a row of framed cells beside a label, running from right to left as
// Hebrew reads: the first number stands next to the label, the higher ones further left. It only
// draws; the caller reads the keys and draws it again after each one.
#pragma once

#include <string_view>

#include "state/number_set.h"

// The strip's middle line is row; its right edge is column 36 and the label begins at column 39
// (in visual order) after a colon at column 38. The current number is black on white (none when 0
// or outside the range), disabled numbers dark grey, the others white. The cells hold one digit
// each and at most eight fit: a range beyond 0..9 or longer than eight is cut at its high end.
// Leaves white on black.
void DrawNumberStrip(int row, std::string_view label, int current, int first, int last,
                     NumberSet disabled);
