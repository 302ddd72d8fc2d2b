// The story file's rules, for the game and the story tool alike: how the file is cut into lines,
// and how its two kinds of header are told apart and taken apart. Views only; the store and the
// index keep what they need of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr std::uint8_t HeaderMark = 0xFE;
inline constexpr char kHeaderMarkChar = static_cast<char>(HeaderMark);
// Ctrl-Z: whatever follows it is not part of the file.
inline constexpr char kStoryEndOfFile = '\x1A';
// A stored line keeps its first 255 characters.
inline constexpr std::size_t kStoryLineMax = 255;
// Between a topic's title and its passage count stand six characters that the index skips.
inline constexpr std::size_t kTopicCountSkip = 6;

// Calls each_line(line) for every line of the file in order, uncut: a line ends at CR and one LF
// after it is skipped, Ctrl-Z ends the file, and every line counts, empty ones too. each_line
// returns false to stop.
template <typename EachLine>
void ForEachStoryLine(std::string_view file, EachLine each_line) {
  if (const auto end = file.find(kStoryEndOfFile); end != std::string_view::npos) {
    file = file.substr(0, end);
  }
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t cr = file.find('\r', at);
    const std::size_t end = cr == std::string_view::npos ? file.size() : cr;
    if (!each_line(file.substr(at, end - at))) return;
    at = end;
    if (at < file.size()) {
      ++at;                                            // the carriage return
      if (at < file.size() && file[at] == '\n') ++at;  // one line feed after it
    }
  }
}

// A header begins with the header mark; a passage header's second byte is "P", a topic header's
// is anything else.
constexpr bool IsTopicHeaderLine(std::string_view line) {
  return line.size() >= 2 && line[0] == kHeaderMarkChar && line[1] != 'P';
}
constexpr bool IsPassageHeaderLine(std::string_view line) {
  return line.size() >= 2 && line[0] == kHeaderMarkChar && line[1] == 'P';
}

// A topic header taken apart as the index reads it: the title up to a second header mark (none
// without it), then six characters skipped, then the passage count's field.
struct TopicHeaderParts {
  bool has_mark = false;
  std::string_view title;
  std::string_view count_field;
};
constexpr TopicHeaderParts SplitTopicHeader(std::string_view line) {
  TopicHeaderParts parts;
  const std::string_view rest = line.substr(1);
  const std::size_t mark = rest.find(kHeaderMarkChar);
  std::size_t skip = kTopicCountSkip;
  if (mark != std::string_view::npos) {
    parts.has_mark = true;
    parts.title = rest.substr(0, mark);
    skip += mark + 1;
  }
  parts.count_field = rest.substr(skip < rest.size() ? skip : rest.size());
  return parts;
}

// The title of a passage header after its second header mark, or nullopt when it has none of its
// own.
constexpr std::optional<std::string_view> PassageHeaderTitle(std::string_view line) {
  const std::size_t mark = line.find(kHeaderMarkChar, 1);
  if (mark == std::string_view::npos) return std::nullopt;
  return line.substr(mark + 1);
}
