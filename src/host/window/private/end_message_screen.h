// The end messages as the old text screen showed what a program printed as it ended: grey on black
// from the top left, 80 columns to a line, the cursor on the row below the last.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crt.h"

struct EndMessageScreen {
  std::array<std::uint8_t, kScreenMemoryBytes> cells{};  // 80 columns, 25 rows
  int cursor_row = 1;                                    // 1-based, in column 1
};

// The messages (UTF-8, control characters already shown as "?") in code page 862, "?" for a
// character it lacks; a run of Hebrew letters (a folder's name) stands reversed, as the screen
// writes left to right; when there are more than 24 lines, the last 24, as on a screen that
// scrolls.
EndMessageScreen LayOutEndMessages(const std::vector<std::string>& messages);
