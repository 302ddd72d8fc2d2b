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

#include "stories/story_format.h"
#include "stories/story_index.h"
#include "stories/story_store.h"

namespace story_lines {

// The game's own marks, limits and reading rules (stories/story_format.h): what the game stores
// and shows is what the tools hold to.
inline constexpr char kHeaderMark = kHeaderMarkChar;
inline constexpr std::size_t kStoredLineMax = kStoryLineMax;
static_assert(kStoredLineMax == Text::kMax, "a stored line is a text");

std::uint8_t U8(char c);

constexpr bool IsPassageLine(std::string_view line) {
  return IsPassageHeaderLine(line);
}
constexpr bool IsTopicLine(std::string_view line) {
  return IsTopicHeaderLine(line);
}

// A stored display text as a reader sees it: UTF-8 in reading order.
std::string Reading(std::string_view stored);
// A text quoted for a message, UTF-8 in reading order as the teacher typed it, so that it can
// be searched for in the source; a long one is cut after 60 characters.
std::string Quoted(std::string_view typed);
// A stored line quoted for a message.
std::string QuotedLine(std::string_view stored);
std::string Hex(std::uint8_t byte);

// UTF-8 to code page 862, with the reason when a character cannot be stored in a line.
std::optional<std::string> ToCp862(std::string_view utf8, std::string& why);
// The reason ToCp862 gives for a line that is not UTF-8, which the build says without a quote.
std::string NotUtf8Line();

std::string TopicHeaderBytes(std::string_view stored_title, std::size_t count);
std::string PassageHeaderBytes(std::optional<std::string_view> stored_title);
// For each topic header, the number of passage headers that follow it before the next one.
std::vector<std::size_t> ActualCounts(const std::vector<std::string>& lines);

}  // namespace story_lines
