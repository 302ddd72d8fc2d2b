// Reading a story file: its bytes from disk, and its lines by the game's reading rules.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "private/story_lines.h"
#include "story_file.h"
#include "words.h"

using namespace story_lines;

// Gets a story file's bytes from disk, judges whether they can be a story file, and cuts them into
// numbered lines. NotAStoryFile uses SplitStoryLines for its last test, so it sees lines just as
// the check does. It and ReadWholeFile return a reason, and an empty string means success.
std::vector<StoredLine> SplitStoryLines(std::string_view file) {
  std::vector<StoredLine> lines;
  ForEachStoryLine(file, [&lines](std::string_view text) {
    StoredLine line;
    line.number = static_cast<int>(lines.size()) + 1;
    // The full length is kept before the cut, so that the check can report what was lost.
    line.length = text.size();
    line.bytes = std::string(text.substr(0, std::min(line.length, kStoredLineMax)));
    lines.push_back(std::move(line));
    return true;
  });
  return lines;
}

// The first reason found is returned. The UTF-8 test comes before the search for a topic header,
// so an unbuilt Hebrew source gets the advice that fits it.
std::string NotAStoryFile(std::string_view file) {
  if (file.empty()) return Say("the file is empty", "הקובץ ריק");
  if (file.find('\0') != std::string_view::npos)
    return Say("it holds NUL bytes: a binary file, not a story file",
               "יש בו בתים שערכם אפס: זה קובץ בינארי, ולא קובץ סיפורים");
  // Hebrew letters as UTF-8 (D7 90 to D7 AA) mean a source that has not been built yet.
  for (std::size_t i = 0; i + 1 < file.size(); ++i)
    if (U8(file[i]) == 0xD7 && U8(file[i + 1]) >= 0x90 && U8(file[i + 1]) <= 0xAA)
      return Say(
          "it is UTF-8 text, not a story file; build it first with \"zimrona-stories build\"",
          "זה קובץ מקור בטקסט UTF-8 שעוד לא נבנה; כדי לפתוח אותו, תנו לו שם שמסתיים "
          "ב־\u2068.txt\u2069");
  const auto lines = SplitStoryLines(file);
  if (std::none_of(lines.begin(), lines.end(),
                   [](const StoredLine& l) { return IsTopicLine(l.bytes); }))
    return Say(
        "it has no topic header (a line that begins with the byte 0xFE), so it is not a story "
        "file",
        "אין בו כותרת נושא (שורה שמתחילה בבית 0xFE), ולכן אינו קובץ סיפורים");
  return {};
}

std::string ReadWholeFile(const std::string& path, std::string& contents) {
  std::error_code error;
  // Asked first because on some systems a folder can be opened as a stream. The error code keeps
  // these calls from throwing on a failed lookup.
  if (std::filesystem::is_directory(path, error)) return "it is a folder";
  // Binary mode keeps CR, LF and Ctrl-Z as they are in the file, since the reading rules depend on
  // them.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::filesystem::exists(path, error) ? "it cannot be opened" : "no such file";
  try {
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::exception&) {
    return "a read error";
  }
  return in.bad() ? "a read error" : "";
}
