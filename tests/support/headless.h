// Test helpers: a headless console installed as the screen's backend for the length of a test,
// and readable forms of screen rows.
#pragma once

#include <string>
#include <string_view>

#include "host/headless/headless_console.h"
#include "platform/console_backend.h"

// Installs a fresh headless console and a blank screen unit; takes them away again at the end.
class HeadlessScreen {
 public:
  HeadlessScreen();
  ~HeadlessScreen();
  HeadlessScreen(const HeadlessScreen&) = delete;
  HeadlessScreen& operator=(const HeadlessScreen&) = delete;

  HeadlessConsole& console() { return console_; }

 private:
  HeadlessConsole console_;
  ConsoleBackend* previous_;
};

// The bytes of a row of the current screen, columns first to last (last 0: the row's end).
std::string ScreenRow(int row, int first = 1, int last = 0);
// A row of the current screen as UTF-8 glyphs, for readable test failures.
std::string ScreenRowUtf8(int row, int first = 1, int last = 0);
// A code page 862 text in visual order, as UTF-8 in reading order (for readable expectations).
std::string ReadingUtf8(std::string_view visual_cp862);
