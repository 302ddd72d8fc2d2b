#include "private/story_lines.h"

#include <algorithm>
#include <cstdio>

#include "hebrew_text.h"
#include "platform/cp862.h"
#include "platform/utf8.h"
#include "ui/visual_order.h"
#include "words.h"

namespace story_lines {

namespace {

std::string CodePointName(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  std::string name = buffer;
  if (cp >= 0x20) {
    name += " \"";
    AppendUtf8(name, cp);
    name += "\"";
  }
  return name;
}

}  // namespace

std::uint8_t U8(char c) {
  return static_cast<std::uint8_t>(c);
}

// A stored display text as a reader sees it: UTF-8 in reading order.
std::string Reading(std::string_view stored) {
  return Utf8FromCp862(VisualOrder(stored));
}

// A text quoted for a message, UTF-8 in reading order as the teacher typed it, so that it can
// be searched for in the source; a long one is cut after 60 characters.
std::string Quoted(std::string_view typed) {
  // A source from anyone may hold bytes that would act on the teacher's terminal.
  const std::string printable = PrintableUtf8(typed);
  const std::string_view utf8 = printable;
  constexpr std::size_t kMostCharacters = 60;
  std::size_t characters = 0, end = 0;
  for (; end < utf8.size(); ++end) {
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) continue;
    if (characters++ == kMostCharacters) break;
  }
  return "\"" + std::string(utf8.substr(0, end)) + (end < utf8.size() ? "...\"" : "\"");
}

// A stored line quoted for a message.
std::string QuotedLine(std::string_view stored) {
  return Quoted(Reading(stored));
}

std::string Hex(std::uint8_t byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
  return buffer;
}

// UTF-8 to code page 862, with the reason when a character cannot be stored in a line.
std::string NotUtf8Line() {
  return Say("the line is not valid UTF-8", "השורה אינה טקסט UTF-8 תקין");
}

std::optional<std::string> ToCp862(std::string_view utf8, std::string& why) {
  std::string out;
  while (!utf8.empty()) {
    const auto cp = TakeUtf8CodePoint(utf8);
    if (!cp) {
      why = NotUtf8Line();
      return std::nullopt;
    }
    std::optional<std::uint8_t> byte;
    if (*cp < 0x20) {
      byte = static_cast<std::uint8_t>(*cp);  // tabs and the like: the check will name them
    } else {
      byte = Cp862FromUnicode(*cp);
    }
    const PastedMark mark = PastedMarkKind(*cp);
    if (!byte && mark != PastedMark::kNone) {
      const bool point = mark == PastedMark::kPoint;
      const bool cantillation = mark == PastedMark::kCantillation;
      why =
          Say("the %1 %2 cannot be shown by the game (a word processor leaves such marks in "
              "pasted text): take it out",
              "המשחק אינו יכול להציג את %1 %2 (מעבד תמלילים משאיר סימנים כאלה בטקסט מודבק): "
              "צריך להסיר אותו",
              {point          ? Say("vowel point", "סימן הניקוד")
               : cantillation ? Say("cantillation mark", "טעם המקרא")
                              : Say("direction mark", "סימן הכיוון"),
               CodePointName(*cp)});
      return std::nullopt;
    }
    if (!byte) {
      why =
          Say("the character %1 is not in the game's character set (vowel points, curly quotes "
              "and long dashes are not; use plain letters, ' \" and -)",
              "התו %1 אינו בין התווים של המשחק (אין בו ניקוד, מירכאות מסולסלות או מקפים "
              "ארוכים; השתמשו באותיות רגילות ובסימנים ' \" -)",
              {CodePointName(*cp)});
      return std::nullopt;
    }
    if (*byte == 0x0D || *byte == 0x1A) {
      why =
          Say("the character %1 is the byte %2, which would end the line or the file",
              "התו %1 הוא הבית %2, שמסיים את השורה או את הקובץ", {CodePointName(*cp), Hex(*byte)});
      return std::nullopt;
    }
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string TopicHeaderBytes(std::string_view stored_title, std::size_t count) {
  return std::string(1, kHeaderMark) + std::string(stored_title) + kHeaderMark +
         std::string(kTopicCountSkip, ' ') + std::to_string(count);
}

std::string PassageHeaderBytes(std::optional<std::string_view> stored_title) {
  std::string line{kHeaderMark, 'P'};
  if (stored_title) line += kHeaderMark + std::string(*stored_title);
  return line;
}

// For each topic header, the number of passage headers that follow it before the next one.
std::vector<std::size_t> ActualCounts(const std::vector<std::string>& lines) {
  std::vector<std::size_t> counts(lines.size(), 0);
  std::size_t topic = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsTopicLine(lines[i])) topic = i;
    if (IsPassageLine(lines[i]) && topic < lines.size()) ++counts[topic];
  }
  return counts;
}

}  // namespace story_lines
