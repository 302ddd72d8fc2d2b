// The end messages in the window: a game started from a desktop's menu has no terminal, and the
// menu throws its standard output away, so the window itself shows why the game ended.
#include <algorithm>
#include <string_view>

#include "host/window/private/window_backend.h"
#include "host/window/private/window_signals.h"
#include "platform/cp862.h"
#include "platform/utf8.h"

namespace {

constexpr int kColumns = 80;
constexpr std::uint8_t kGreyOnBlack = 0x07;

// A message as the screen's lines: its characters in the code page ("?" for one it lacks),
// 80 to a line.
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

}  // namespace

bool WindowConsole::CanShowMessages() const {
  return window_ != nullptr && !closed_ && end_code_ == 0 && WindowEndSignal() == 0;
}

void WindowConsole::ShowMessagesUntilKey(const std::vector<std::string>& messages) {
  if (!CanShowMessages() || messages.empty()) return;
  std::vector<std::string> lines;
  for (const std::string& message : messages) AddLines(message, lines);
  // As on a screen that scrolls: the last lines, the cursor's row below them.
  const auto shown = std::min<std::size_t>(lines.size(), kVideoRows - 1);
  std::array<std::uint8_t, kScreenMemoryBytes> cells{};
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = kGreyOnBlack;
  }
  for (std::size_t row = 0; row < shown; ++row) {
    const std::string& line = lines[lines.size() - shown + row];
    for (std::size_t column = 0; column < line.size(); ++column)
      cells[2 * (row * kColumns + column)] = static_cast<std::uint8_t>(line[column]);
  }
  // Keys typed before the messages came are no answer to them.
  Wait(0);
  typed_.clear();
  Present(ScreenView{cells.data(), kColumns, kVideoRows, 1, static_cast<int>(shown) + 1, true});
  while (CanShowMessages() && typed_.empty()) {
    Wait(UntilBlinkChange());
    Draw();
  }
  typed_.clear();
}
