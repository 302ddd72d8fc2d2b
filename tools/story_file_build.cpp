// Building a story file from the teacher's source form.
#include <algorithm>

#include "private/story_lines.h"
#include "stories/passage.h"
#include "story_file.h"
#include "ui/visual_order.h"
#include "words.h"

using namespace story_lines;

// Builds the story file in two steps, because a topic header must state a count that is known only
// once the lines below it are read. The first loop turns source lines into stored bytes, with text
// and titles in visual order; a topic is kept as its bare title for the time being. The closing
// loops count the passages and make the topic headers. A line that cannot be built adds an error
// and is left out while the rest is still built, so the bytes are complete only when errors is
// empty.
BuildResult BuildStoryFile(std::string_view source) {
  BuildResult result;
  if (source.substr(0, 3) == "\xEF\xBB\xBF") source.remove_prefix(3);
  std::vector<std::string> lines;
  std::vector<bool> counted;  // topic headers whose count is filled in below
  int number = 0;
  auto error = [&](std::string message) { result.errors.push_back({number, std::move(message)}); };
  // lines, counted and source_lines grow together here, so one index serves all three.
  auto add = [&](std::string bytes, bool count_me) {
    lines.push_back(std::move(bytes));
    counted.push_back(count_me);
    result.source_lines.push_back(number);
  };
  while (!source.empty()) {
    ++number;
    const auto lf = source.find('\n');
    std::string_view line = source.substr(0, lf);
    source.remove_prefix(lf == std::string_view::npos ? source.size() : lf + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Notes are skipped after number is raised, so errors and source_lines keep the teacher's own
    // line numbers.
    if (!line.empty() && line.front() == '#') continue;
    // The line as typed, quoted so that the teacher can search for it.
    const std::string_view typed = line;
    auto error_in = [&](std::string message) { error(std::move(message) + ": " + Quoted(typed)); };
    // A line that is not valid UTF-8 is reported without quoting it, since the message itself must
    // be UTF-8.
    auto cannot_store = [&](const std::string& why) {
      if (why == NotUtf8Line()) {
        error(why);
      } else {
        error_in(why);
      }
    };
    std::string why;
    if (!line.empty() && line.front() == '@') {
      const auto space = line.find(' ');
      const std::string_view marker = line.substr(0, space);
      const std::string_view rest =
          space == std::string_view::npos ? std::string_view{} : line.substr(space + 1);
      // Raw bytes are neither trimmed nor reordered: with three blanks between @raw and x, two
      // blanks and x are stored.
      if (marker == "@raw") {
        auto bytes = ToCp862(rest, why);
        if (!bytes) {
          cannot_store(why);
          continue;
        }
        add(std::move(*bytes), false);
        continue;
      }
      if (marker == "@words") {
        // Only the tools read these; the game never sees them.
        std::string_view words = TrimBlanks(rest);
        while (!words.empty()) {
          const auto end = std::min(words.find(' '), words.size());
          result.words.emplace_back(words.substr(0, end));
          words = TrimBlanks(words.substr(end));
        }
        continue;
      }
      if (marker != "@topic" && marker != "@passage") {
        error(
            Say("unknown marker %1: use @topic, @passage, @raw or @words, and \\@ for a text line "
                "that begins with @",
                "סימון לא מוכר \u2068%1\u2069: הסימונים הם \u2068@topic\u2069, "
                "\u2068@passage\u2069, \u2068@raw\u2069 ו־\u2068@words\u2069; "
                "לשורת טקסט שמתחילה ב־@ כותבים \u2068\\@\u2069",
                {Quoted(marker)}));
        continue;
      }
      const std::string_view title = TrimBlanks(rest);
      auto stored = ToCp862(title, why);
      if (!stored) {
        cannot_store(why);
        continue;
      }
      if (stored->find(kHeaderMark) != std::string::npos) {
        error_in(Say("a title cannot hold the header mark \u25A0",
                     "בשם אי אפשר לכתוב את סימן הכותרת \u25A0"));
        continue;
      }
      const std::string visual = VisualOrder(*stored);
      if (marker == "@topic") {
        if (title.empty()) {
          error(Say("a topic needs a title: @topic TITLE", "לנושא צריך שם: \u2068@topic\u2069 שם"));
          continue;
        }
        // Visual order puts the last word of a Hebrew title first, so a title that ends with
        // "Peter" starts with P here. The empty title is refused above, so front() has a byte to
        // read.
        if (visual.front() == 'P') {
          // The game takes a header whose second byte is "P" for a passage header.
          error_in(
              Say("a topic title that ends with a Latin word beginning with P would be read as a "
                  "passage header; end it with a Hebrew word",
                  "שם נושא שמסתיים במילה לועזית שמתחילה ב־P ייקרא ככותרת קטע; סיימו אותו "
                  "במילה עברית"));
          continue;
        }
        add(visual, true);  // the header is made once its passages are counted
      } else {
        add(PassageHeaderBytes(title.empty() ? std::nullopt
                                             : std::optional<std::string_view>(visual)),
            false);
      }
      continue;
    }
    // Only one backslash goes, so a text line that itself begins with a backslash is typed with
    // two.
    if (!line.empty() && line.front() == '\\') line.remove_prefix(1);
    auto stored = ToCp862(line, why);
    if (!stored) {
      cannot_store(why);
      continue;
    }
    // The mark is looked for after reordering, since one typed at the end of a Hebrew line lands
    // at the front. Blanks stay in the stored line and are trimmed only for the test.
    std::string visual = VisualOrder(*stored);
    const std::string_view trimmed = TrimBlanks(visual);
    if (!trimmed.empty() && trimmed.front() == kHeaderMark) {
      error_in(
          Say("a text line that ends with \u25A0 would be read as a header; use @topic or @passage",
              "שורת טקסט שמסתיימת ב־\u25A0 תיקרא ככותרת; השתמשו ב־\u2068@topic\u2069 או "
              "ב־\u2068@passage\u2069"));
      continue;
    }
    add(std::move(visual), false);
  }
  // Topic headers carry the number of their passages; make them now that all lines are known.
  std::vector<std::string> probe = lines;
  // ActualCounts needs real headers, not bare titles, to find where each topic begins; the 0 is
  // only a placeholder.
  for (std::size_t i = 0; i < probe.size(); ++i)
    if (counted[i]) probe[i] = TopicHeaderBytes(lines[i], 0);
  const auto counts = ActualCounts(probe);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // A topic header written with @raw keeps the count typed in it, since counted is false for it.
    if (counted[i]) lines[i] = TopicHeaderBytes(lines[i], counts[i]);
    result.bytes += lines[i];
    result.bytes += "\r\n";
  }
  return result;
}
