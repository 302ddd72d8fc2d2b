// The teachers' workshop's program in the web page: the story tool's and the teacher tool's own C++
// (build, check, dump, the teacher file's block, the letter forms, the pasted marks), called by
// workshop.js. It is a program of its own beside the game, so its checks never touch the story
// store of the game that is being played. Texts go in and out as UTF-8 and JSON, bytes through
// one buffer; every word it gives is Hebrew.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hebrew_text.h"
#include "spelling.h"
#if ZIMRONA_PAGE_HUNSPELL
#include "spelling_hunspell.h"
#endif
#include "stories/passage.h"
#include "stories/story_index.h"
#include "story_file.h"
#include "teacher_file.h"
#include "words.h"

namespace {

std::string answer;      // the last JSON answer, alive until the next call
std::string bytes_out;   // the last bytes made (stories.dat or teacher.def)
std::string last_built;  // stories.dat of the last check without faults, or empty

void Json(std::string& out, std::string_view text) {
  out.push_back('"');
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      out += escape;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void JsonFindings(std::string& out, const std::vector<Finding>& findings) {
  out.push_back('[');
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += "{\"line\":" + std::to_string(findings[i].line) + ",\"message\":";
    Json(out, findings[i].message);
    out.push_back('}');
  }
  out.push_back(']');
}

void JsonStrings(std::string& out, const std::vector<std::string>& texts) {
  out.push_back('[');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.push_back(',');
    Json(out, texts[i]);
  }
  out.push_back(']');
}

bool IsHeaderLine(std::string_view line) {
  return line.size() >= 2 && static_cast<std::uint8_t>(line[0]) == HeaderMark;
}

// The length of what the pupil sees of a stored line: a text line without its blanks at either
// end, a header's title.
std::size_t ShownLength(std::string_view line) {
  if (!IsHeaderLine(line)) return TrimBlanks(line).size();
  const auto mark = line.find(static_cast<char>(HeaderMark), 1);
  if (mark == std::string_view::npos) return 0;
  if (line[1] == 'P') return line.size() - mark - 1;
  return mark - 1;
}

// The topics and passages with the source lines of their headers, for the form and for "play now".
void JsonTopics(std::string& out, const std::vector<StoredLine>& lines,
                const std::vector<int>& source_lines) {
  const std::vector<StoryTopic> titles = StoryTitles(lines);
  out += "[";
  std::size_t topic = 0, passage = 0;
  for (const auto& line : lines) {
    if (!IsHeaderLine(line.bytes)) continue;
    const int source = line.number <= static_cast<int>(source_lines.size())
                           ? source_lines[static_cast<std::size_t>(line.number) - 1]
                           : line.number;
    if (line.bytes[1] != 'P') {
      if (topic > 0) out += "]},";
      out += "{\"title\":";
      Json(out, titles[topic].title);
      out += ",\"line\":" + std::to_string(source) + ",\"passages\":[";
      ++topic;
      passage = 0;
    } else if (topic > 0) {
      if (passage > 0) out.push_back(',');
      out += "{\"title\":";
      Json(out, titles[topic - 1].passages[passage]);
      out += ",\"line\":" + std::to_string(source) + "}";
      ++passage;
    }
  }
  if (topic > 0) out += "]}";
  out += "]";
}

std::vector<StoryTopic> last_titles;  // of the last check without faults, for the form

#if ZIMRONA_PAGE_HUNSPELL
// The page's Hebrew dictionary, opened once from the files workshop.js put in the program's
// folder /dictionary (served beside the page, or picked and kept in the browser).
std::unique_ptr<HunspellDictionary> page_dictionary;
#endif

SpellingReport PageSpelling(const std::vector<StoredLine>& lines,
                            const std::vector<std::string>& allowed) {
#if ZIMRONA_PAGE_HUNSPELL
  if (page_dictionary && page_dictionary->problem().empty())
    return CheckSpellingWith(lines, allowed, *page_dictionary);
#endif
  SpellingReport report;
  report.notice = "אין כאן מילון עברי, ולכן האיות לא נבדק; כל השאר נבדק";
  return report;
}

}  // namespace

extern "C" {

void workshop_start() {
  SetToolLanguage(ToolLanguage::kHebrew);
}

// Opens the dictionary in /dictionary/he_IL (.aff, .dic); why it cannot be used, or "" when it
// can. Without Hunspell in this build, says so.
const char* workshop_load_dictionary() {
#if ZIMRONA_PAGE_HUNSPELL
  page_dictionary = std::make_unique<HunspellDictionary>("/dictionary/he_IL");
  answer = page_dictionary->problem();
#else
  answer = "בדף הזה אין בודק איות";
#endif
  return answer.c_str();
}

// Builds and checks a source as "zimrona-stories build" does, every finding with its source line:
// {"errors":[...], "faults":[...], "warnings":[...], "lengths":[[line,length],...],
//  "topics":[...], "built":true|false}. The stories.dat made is kept when there
// is no fault.
const char* workshop_check(const char* source) {
  const BuildResult built = BuildStoryFile(source);
  last_built.clear();
  // The lines that could be built have their lengths and headers even while others cannot be.
  const std::vector<StoredLine> lines = SplitStoryLines(built.bytes);
  CheckReport report;
  std::vector<Finding> warnings;
  SpellingReport spelling = PageSpelling(lines, built.words);
  if (built.errors.empty()) {
    report = CheckStoryLines(lines);
    warnings = WithWarnings(LetterFormWarnings(lines), spelling);
    for (auto* findings : {&report.faults, &warnings})
      for (auto& f : *findings)
        if (f.line >= 1 && static_cast<std::size_t>(f.line) <= built.source_lines.size())
          f.line = built.source_lines[static_cast<std::size_t>(f.line) - 1];
  }
  answer = "{\"errors\":";
  JsonFindings(answer, built.errors);
  answer += ",\"faults\":";
  JsonFindings(answer, report.faults);
  answer += ",\"warnings\":";
  JsonFindings(answer, warnings);
  answer += ",\"spelling\":";
  Json(answer, spelling.notice);
  answer += ",\"lengths\":[";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) answer.push_back(',');
    answer += "[" + std::to_string(built.source_lines[k]) + "," +
              std::to_string(ShownLength(lines[k].bytes)) + "]";
  }
  answer += "],\"topics\":";
  JsonTopics(answer, lines, built.source_lines);
  const bool fine = built.errors.empty() && report.faults.empty();
  answer += ",\"built\":";
  answer += fine ? "true" : "false";
  answer += "}";
  last_titles = StoryTitles(lines);
  if (fine) last_built = built.bytes;
  return answer.c_str();
}

// The stories.dat of the last check, when it had no fault; its size, 0 otherwise.
int workshop_take_built() {
  bytes_out = last_built;
  return static_cast<int>(bytes_out.size());
}

// The source without vowel points, cantillation and direction marks.
const char* workshop_without_marks(const char* source) {
  answer = WithoutPastedMarks(source);
  return answer.c_str();
}

// A stories.dat opened in the workshop (picked, served, bundled, from a class page):
// {"problem":"why it is no story file", "source":"its dump", "faults":[...]}.
const char* workshop_open_stories(const std::uint8_t* data, int size) {
  const std::string_view file(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  answer = "{\"problem\":";
  const std::string problem = NotAStoryFile(file);
  Json(answer, problem);
  if (!problem.empty()) {
    answer += ",\"source\":\"\",\"faults\":[]}";
    return answer.c_str();
  }
  const std::vector<StoredLine> lines = SplitStoryLines(file);
  answer += ",\"source\":";
  Json(answer, DumpStoryFile(lines));
  answer += ",\"faults\":";
  JsonFindings(answer, CheckStoryLines(lines).faults);
  answer += "}";
  return answer.c_str();
}

// A teacher file read for the form: {"short":true} when the game would refuse it, otherwise the
// disabled numbers: {"topics":[...], "passages":[[...] for topics 1 to 20], "completions":[...],
// "guesses":[...]}.
const char* workshop_read_teacher(const std::uint8_t* data, int size) {
  const auto block = TeacherBlockFromBytes(
      std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
  if (!block) {
    answer = "{\"short\":true}";
    return answer.c_str();
  }
  auto members = [](const NumberSet& set, int last) {
    std::string out = "[";
    for (int k = 1; k <= last; ++k)
      if (set.Contains(k)) out += (out.size() > 1 ? "," : "") + std::to_string(k);
    return out + "]";
  };
  answer = "{\"short\":false,\"topics\":" + members(block->topics_and_passages[0], kMaxTopics) +
           ",\"passages\":[";
  for (int t = 1; t <= kMaxTopics; ++t)
    answer += (t > 1 ? "," : "") + members(block->topics_and_passages[t], kMaxPassages);
  answer += "],\"completions\":" + members(block->completions, kCompletionTypes) +
            ",\"guesses\":" + members(block->guesses, kMaxGuesses) + "}";
  return answer.c_str();
}

// The teacher file with the changes of "zimrona-teacher set" applied ("--disable topic:3
// --enable passage:2/5 ..."), over the bytes given (none: a new file). Its size, or -1 when the
// old file is too short or a change is out of range. The warnings for the last checked stories
// are in the answer: {"warnings":[...], "error":"..."}.
int workshop_write_teacher(const std::uint8_t* data, int size, const char* changes) {
  std::string old(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
  answer = "{\"error\":";
  if (!old.empty() && !TeacherBlockFromBytes(old)) {
    Json(answer, Say("the teacher file is shorter than 738 bytes", "קובץ המורה קצר מ־738 בתים"));
    answer += ",\"warnings\":[]}";
    return -1;
  }
  TeacherSettingsBlock block = TeacherBlockFromBytes(old).value_or(TeacherSettingsBlock{});
  std::string_view rest = changes;
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    if (word.empty()) continue;
    const bool disable = word.front() == '-';
    std::string error;
    const auto change = ParseTeacherChange(disable, word.substr(1), error);
    if (!change) {
      Json(answer, error);
      answer += ",\"warnings\":[]}";
      return -1;
    }
    ApplyTeacherChange(block, *change);
  }
  bytes_out = TeacherBytesWithBlock(old, block);
  Json(answer, "");
  answer += ",\"warnings\":";
  JsonStrings(answer, TeacherWarnings(block, &last_titles));
  answer += "}";
  return static_cast<int>(bytes_out.size());
}

// The last answer in JSON, and the last bytes made.
const char* workshop_answer() {
  return answer.c_str();
}
const std::uint8_t* workshop_bytes() {
  return reinterpret_cast<const std::uint8_t*>(bytes_out.data());
}

}  // extern "C"
