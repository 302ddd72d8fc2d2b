// A story file told back: its source form, its titles and the texts a pupil reads.
#include "platform/cp862.h"
#include "private/story_lines.h"
#include "stories/passage.h"
#include "story_file.h"
#include "ui/visual_order.h"

using namespace story_lines;

// Turns stored lines back into text that people read. DumpStoryFile tries the simple source form
// of each line, rebuilds the bytes from it and compares them with the stored ones; where they
// differ, it writes the line with @raw, so nothing is lost. StoryTitles and ShownTexts walk the
// same lines in file order and give only the titles, or the titles and passage text.
std::string DumpStoryFile(const std::vector<StoredLine>& lines) {
  std::vector<std::string> bytes;
  for (const auto& line : lines) bytes.push_back(line.bytes);
  const auto counts = ActualCounts(bytes);
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::string& line = bytes[i];
    std::string source;
    if (IsTopicLine(line)) {
      const TopicHeaderParts header = SplitTopicHeader(line);
      const std::string title = Reading(header.title);
      source = "@topic " + title;
      // The source holds no count, so a header that says 5 with 4 passages below would be rebuilt
      // with 4 and goes to @raw. So does a title that is empty, which the build refuses, or has
      // blanks at its ends, which it trims.
      if (TrimBlanks(title) != title || header.title.empty() ||
          TopicHeaderBytes(header.title, counts[i]) != line)
        source.clear();
    } else if (IsPassageLine(line)) {
      const auto title = PassageHeaderTitle(line);
      if (!title) {
        // A header without a title that differs in any byte from the standard one also goes to
        // @raw.
        source = line == PassageHeaderBytes(std::nullopt) ? "@passage" : "";
      } else {
        // An empty title cannot follow @passage either, since that would mean no title at all.
        const std::string reading = Reading(*title);
        // A title that holds the header mark cannot be written after @passage.
        if (!title->empty() && title->find(kHeaderMark) == std::string::npos &&
            TrimBlanks(reading) == reading && PassageHeaderBytes(*title) == line)
          source = "@passage " + reading;
      }
    } else {
      // Going to reading order and back need not give the same bytes, so the line is converted
      // both ways and compared before its plain form is used.
      const std::string reading = Reading(line);
      const bool escape = !reading.empty() && (reading.front() == '@' || reading.front() == '#' ||
                                               reading.front() == '\\');
      std::string why;
      const auto back = ToCp862(reading, why);
      const std::string_view trimmed = TrimBlanks(line);
      if (back && VisualOrder(*back) == line && (trimmed.empty() || trimmed.front() != kHeaderMark))
        source = (escape ? "\\" : "") + reading;
      // An empty source normally means that the plain form failed, but for an empty line it is the
      // right form.
      if (!source.empty() || line.empty()) {
        out += source + "\n";
        continue;
      }
    }
    // What the simple forms cannot say exactly is written byte for byte.
    if (source.empty()) source = "@raw " + Utf8FromCp862(line);
    out += source + "\n";
  }
  return out;
}

std::vector<StoryTopic> StoryTitles(const std::vector<StoredLine>& lines) {
  std::vector<StoryTopic> topics;
  for (const auto& line : lines) {
    if (IsTopicLine(line.bytes)) {
      // A passage before the first topic has no entry to go under, so the next branch skips it.
      topics.push_back({Reading(SplitTopicHeader(line.bytes).title), {}});
    } else if (IsPassageLine(line.bytes) && !topics.empty()) {
      topics.back().passages.push_back(Reading(PassageHeaderTitle(line.bytes).value_or("")));
    }
  }
  return topics;
}

std::vector<Finding> ShownTexts(const std::vector<StoredLine>& lines) {
  std::vector<Finding> texts;
  bool in_topic = false, in_passage = false;
  for (const auto& line : lines) {
    if (IsTopicLine(line.bytes)) {
      in_topic = true;
      // Text between a topic header and its first passage is not shown, so it is left out.
      in_passage = false;
      texts.push_back({line.number, Reading(SplitTopicHeader(line.bytes).title)});
    } else if (IsPassageLine(line.bytes)) {
      in_passage = in_topic;  // a passage before the first topic is never shown
      if (!in_passage) continue;
      // A passage without its own title adds no entry, as there is no wording to check.
      if (const auto title = PassageHeaderTitle(line.bytes))
        texts.push_back({line.number, Reading(*title)});
    } else if (in_passage && !TrimBlanks(line.bytes).empty()) {
      texts.push_back({line.number, Reading(line.bytes)});
    }
  }
  return texts;
}
