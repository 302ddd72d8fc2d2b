// The stored lines' form, shared by reading, building, checking and dumping a story file: the
// game's marks and limits, its headers taken apart and made, a line as a reader sees it and as a
// message quotes it, and UTF-8 turned into the game's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stories/story_index.h"
#include "stories/story_store.h"

namespace story_lines {

// The game's own marks and limits: what the game stores and shows is what the check holds to.
inline constexpr char kHeaderMark = static_cast<char>(HeaderMark);
inline constexpr char kCtrlZ = '\x1A';
inline constexpr std::size_t kStoredLineMax = Text::kMax;
// Between a topic's title and its passage count stand six characters that the game skips.
inline constexpr std::string_view kSkippedSix = "      ";

std::uint8_t U8(char c);

bool IsHeader(std::string_view line);
bool IsPassageLine(std::string_view line);
bool IsTopicLine(std::string_view line);

// A stored display text as a reader sees it: UTF-8 in reading order.
std::string Reading(std::string_view stored);
// A text quoted for a message, UTF-8 in reading order as the teacher typed it, so that it can
// be searched for in the source; a long one is cut after 60 characters.
std::string Quoted(std::string_view typed);
// A stored line quoted for a message.
std::string QuotedLine(std::string_view stored);
std::string Hex(std::uint8_t byte);

// A topic header taken apart as the index reads it.
struct TopicHeader {
  bool has_mark = false;  // a second 0xFE ends the title
  std::string title;
  std::string count_field;
};
TopicHeader SplitTopicHeader(std::string_view line);
// The title of a passage header, or nullopt when it has none of its own.
std::optional<std::string> PassageHeaderTitle(std::string_view line);

// UTF-8 to code page 862, with the reason when a character cannot be stored in a line.
std::optional<std::string> ToCp862(std::string_view utf8, std::string& why);
// The reason ToCp862 gives for a line that is not UTF-8, which the build says without a quote.
std::string NotUtf8Line();

std::string TopicHeaderBytes(std::string_view stored_title, std::size_t count);
std::string PassageHeaderBytes(std::optional<std::string_view> stored_title);
// For each topic header, the number of passage headers that follow it before the next one.
std::vector<std::size_t> ActualCounts(const std::vector<std::string>& lines);

}  // namespace story_lines
