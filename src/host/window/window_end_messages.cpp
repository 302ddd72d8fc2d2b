// The end messages in the window: a game started from a desktop's menu has no terminal, and the
// menu throws its standard output away, so the window itself shows why the game ended.
#include <algorithm>
#include <string_view>

#include "host/window/private/end_message_screen.h"
#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"
#include "platform/cp862.h"
#include "platform/utf8.h"

namespace {

constexpr int kColumns = 80;
constexpr std::uint8_t kGreyOnBlack = 0x07;

bool HebrewLetter(char byte) {
  const auto b = static_cast<std::uint8_t>(byte);
  return b >= 0x80 && b <= 0x9A;
}

// A message as the screen's lines: its characters in the code page ("?" for one it lacks), 80 to a
// line.
void AddLines(std::string_view text, std::vector<std::string>& lines) {
  std::string line;
  while (!text.empty()) {
    const std::optional<char32_t> code_point = TakeUtf8CodePoint(text);
    if (!code_point) {
      text.remove_prefix(1);
      line.push_back('?');
    } else {
      const std::optional<std::uint8_t> byte = Cp862FromUnicode(*code_point);
      line.push_back(static_cast<char>(byte && *byte >= 0x20 ? *byte : '?'));
    }
    if (line.size() == kColumns) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
}

// Each run of Hebrew letters, with the spaces between them, reversed in place.
void HebrewRunsReversed(std::string& line) {
  std::size_t at = 0;
  while (at < line.size()) {
    if (!HebrewLetter(line[at])) {
      ++at;
      continue;
    }
    std::size_t last = at;
    for (std::size_t i = at; i < line.size() && (HebrewLetter(line[i]) || line[i] == ' '); ++i) {
      if (HebrewLetter(line[i])) last = i;
    }
    std::reverse(line.begin() + static_cast<std::ptrdiff_t>(at),
                 line.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    at = last + 1;
  }
}

}  // namespace

EndMessageScreen LayOutEndMessages(const std::vector<std::string>& messages) {
  std::vector<std::string> lines;
  for (const std::string& message : messages) AddLines(message, lines);
  const auto shown = std::min<std::size_t>(lines.size(), kVideoRows - 1);
  EndMessageScreen screen;
  for (std::size_t i = 0; i < screen.cells.size(); i += 2) {
    screen.cells[i] = ' ';
    screen.cells[i + 1] = kGreyOnBlack;
  }
  for (std::size_t row = 0; row < shown; ++row) {
    std::string line = lines[lines.size() - shown + row];
    HebrewRunsReversed(line);
    for (std::size_t column = 0; column < line.size(); ++column)
      screen.cells[2 * (row * kColumns + column)] = static_cast<std::uint8_t>(line[column]);
  }
  screen.cursor_row = static_cast<int>(shown) + 1;
  return screen;
}

bool WindowConsole::CanShowMessages() const {
  return window_ != nullptr && !closed_ && end_code_ == 0 && WindowEndSignal() == 0;
}

void WindowConsole::ShowMessagesUntilKey(const std::vector<std::string>& messages) {
  if (!CanShowMessages() || messages.empty()) return;
  const EndMessageScreen screen = LayOutEndMessages(messages);
  // Keys typed before the messages came are no answer to them.
  Wait(0);
  typed_.clear();
  Present(ScreenView{screen.cells.data(), kColumns, kVideoRows, 1, screen.cursor_row, true});
  while (CanShowMessages() && typed_.empty()) {
    Wait(UntilBlinkChange());
    Draw();
  }
  typed_.clear();
}
