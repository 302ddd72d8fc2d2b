/*
 * Gives reading-order text as UTF-8 glyphs in visual order.
 */
#include "support/screen_order.h"

#include "platform/cp862.h"
#include "ui/visual_order.h"

std::string ScreenOrder(std::string_view utf8_reading_order) {
  return Utf8FromCp862(Heb(utf8_reading_order));
}
