/*
 * Puts a headless console behind the screen while a HeadlessScreen lives, and reads screen rows
 * back as bytes or as UTF-8.
 */
#include "support/headless.h"

#include "platform/cp862.h"
#include "platform/crt.h"
#include "ui/visual_order.h"

HeadlessScreen::HeadlessScreen() : previous_(CurrentConsoleBackend()) {
  SetConsoleBackend(&console_);
  ResetScreenUnit();
}

HeadlessScreen::~HeadlessScreen() {
  // The reset comes before the switch, so it still works on the headless console and not on the
  // previous backend.
  ResetScreenUnit();
  SetConsoleBackend(previous_);
}

std::string ScreenRow(int row, int first, int last) {
  if (last == 0) last = ScreenColumns();
  std::string out;
  for (int c = first; c <= last; ++c) out.push_back(static_cast<char>(CellChar(c, row)));
  return out;
}

std::string ScreenRowUtf8(int row, int first, int last) {
  return Utf8FromCp862(ScreenRow(row, first, last));
}

std::string ReadingUtf8(std::string_view visual_cp862) {
  return Utf8FromCp862(VisualOrder(visual_cp862));
}
