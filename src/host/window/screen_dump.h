// What the window showed last, written to a file on each drawn frame when ZIMRONA_SCREEN_DUMP
// names one, so that a test can hold the window's pixels against the video card's picture of the
// cells. The file is replaced whole (written beside it, then renamed), never seen half written.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/console_backend.h"
#include "platform/crt.h"
#include "platform/video_card.h"

struct ScreenDump {
  std::uint32_t frame = 0;  // counts the drawn frames from 1
  std::array<std::uint8_t, kScreenMemoryBytes> cells{};
  int columns = 80;
  int cursor_column = 1, cursor_row = 1;
  bool cursor_visible = false;
  BlinkPhase phase;
  // Where the picture lies in the window: its top left corner and size, in window pixels, and its
  // whole factor (0 when it is drawn at another size).
  int scale = 1, left = 0, top = 0, width = kVideoWidth, height = kVideoHeight;

  ScreenView View() const {
    return ScreenView{cells.data(),  columns,    kScreenRows,
                      cursor_column, cursor_row, cursor_visible};
  }
};

// Called by the window after each frame; false when the file could not be written.
bool WriteScreenDump(const std::string& path, const ScreenDump& dump);
// Read by the tests; nullopt when the file is missing or not a whole dump.
std::optional<ScreenDump> ReadScreenDump(const std::string& path);
