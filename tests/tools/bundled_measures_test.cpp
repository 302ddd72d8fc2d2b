// The bundled stories' source records, for each topic and grade band, how long and how hard its
// passages are. These tests keep that record true and keep the bands growing.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Topic {
  std::string title;
  std::vector<std::vector<std::string>> passages;  // each passage's text lines
};

// The stories in file order, together with the comment lines that hold the recorded measures.
struct Source {
  std::vector<Topic> topics;
  std::vector<std::string> notes;  // the "#" lines, without the "#"
};

// Reads the source line by line, and the start of each line decides where it goes. Blank lines,
// other "@" lines and text before the first passage are ignored. A file that cannot be opened
// gives no topics.
Source ReadSource() {
  std::ifstream in(ZIMRONA_SOURCE_DIR "/data/stories.txt", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Source source;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack a newline. Its end is then the end of the text, and the next start
    // lies past it, which ends the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.starts_with("#")) {
      source.notes.push_back(line.substr(1));
    } else if (line.starts_with("@topic ")) {
      source.topics.push_back({line.substr(7), {}});
    } else if (line.starts_with("@passage")) {
      source.topics.back().passages.emplace_back();
    } else if (!line.empty() && !line.starts_with("@") && !source.topics.empty() &&
               !source.topics.back().passages.empty()) {
      // A leading backslash lets a text line begin with "#" or "@". Only that one is removed, so
      // "\@x" is kept as "@x".
      if (line.starts_with("\\")) line.erase(0, 1);
      source.topics.back().passages.back().push_back(line);
    }
  }
  return source;
}

// A Hebrew letter in UTF-8 is 0xD7 followed by 0x90 (alef) to 0xAA (tav).
bool HebrewLetterAt(std::string_view text, std::size_t i) {
  // The length check comes first, so a lone 0xD7 at the end of the text is not followed by a read
  // past it.
  return i + 1 < text.size() && static_cast<unsigned char>(text[i]) == 0xD7 &&
         static_cast<unsigned char>(text[i + 1]) >= 0x90 &&
         static_cast<unsigned char>(text[i + 1]) <= 0xAA;
}

// Collects runs of Hebrew letters, and any other byte ends a word. The quote in ד"ר therefore
// makes two words of it. Stepping one byte through a foreign character is harmless, since 0xD7
// cannot be a UTF-8 continuation byte.
std::vector<std::string> HebrewWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (std::size_t i = 0; i < text.size();) {
    if (HebrewLetterAt(text, i)) {
      word += text.substr(i, 2);
      i += 2;
    } else {
      if (!word.empty()) words.push_back(word);
      word.clear();
      ++i;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// A sentence ends at ".", "!" or "?" (a closing quote may follow) before a blank or the end.
std::vector<std::string> Sentences(const std::string& text) {
  std::vector<std::string> sentences;
  std::string sentence;
  for (std::size_t i = 0; i < text.size(); ++i) {
    sentence += text[i];
    if (text[i] != '.' && text[i] != '!' && text[i] != '?') continue;
    std::size_t next = i + 1;
    const bool quote = next < text.size() && text[next] == '"';
    if (quote) ++next;
    // A mark with neither a quote nor a blank after it is inside a sentence. In "..." the first
    // two dots are passed over here and the third one ends the sentence.
    if (!quote && next < text.size() && text[next] != ' ') continue;
    // A piece without a Hebrew word is not counted, but its text is still cleared so that it does
    // not run into the next sentence.
    if (!HebrewWords(sentence).empty()) sentences.push_back(sentence);
    sentence.clear();
    while (next < text.size() && text[next] == ' ') ++next;
    // The closing quote and the blanks belong to neither sentence. The loop's own step then lands
    // on the first byte of the next one.
    i = next - 1;
  }
  // Text left without an end mark still counts as a sentence.
  if (!HebrewWords(sentence).empty()) sentences.push_back(sentence);
  return sentences;
}

// Two thoughts in one sentence: a joining word (also after ו), a word that opens with כש, or a
// comma before ו.
bool Joined(const std::string& sentence) {
  static const std::set<std::string> kJoiningWords = {
      "כי", "אבל", "לכן",  "כאשר", "אם",    "אילו", "למרות", "משום", "מפני", "מכיוון",
      "אף", "כדי", "אולם", "אלא",  "ואילו", "בזמן", "לעומת", "עד",   "אחרי", "לפני"};
  const std::string vav = "ו";
  // The comma must stand directly before the ו. A list such as "גבוה, חזק ומהיר" is not joined,
  // because its comma comes before another word.
  if (sentence.find(", " + vav) != std::string::npos) return true;
  for (const std::string& w : HebrewWords(sentence)) {
    if (kJoiningWords.contains(w)) return true;
    // Exactly one ו, two bytes long, is taken off before the second lookup, so ולכן is found as
    // לכן.
    if (w.starts_with(vav) && kJoiningWords.contains(w.substr(vav.size()))) return true;
    // This goes by spelling alone: any word that begins with these letters makes the sentence
    // count as joined.
    if (w.starts_with("כש") || w.starts_with(vav + "כש")) return true;
  }
  return false;
}

// Lines and words are averages for one passage, letters is the average for one word. Joined is a
// percentage of the sentences and long_words a percentage of the words.
struct Measures {
  double lines = 0, words = 0, joined = 0, letters = 0, long_words = 0;
};

using Passages = std::vector<std::vector<std::string>>;

// Adds up over all the given passages and divides once at the end, so a long passage weighs more
// in the ratios than a short one. The passages must hold at least one word and one sentence, or
// the ratios are 0 / 0.
Measures Measure(const Passages& passages) {
  double lines = 0, words = 0, letters = 0, long_words = 0, sentences = 0, joined = 0;
  for (const auto& passage : passages) {
    lines += static_cast<double>(passage.size());
    std::string text;
    for (const auto& line : passage) {
      // Lines are joined with a blank before sentences are sought, because a sentence may run over
      // several lines. The text starts afresh for each passage, so none runs from one passage into
      // the next.
      if (!text.empty()) text += ' ';
      text += line;
      for (const std::string& w : HebrewWords(line)) {
        ++words;
        // A Hebrew letter takes two bytes, so a word of 14 bytes has seven letters and is just
        // long enough to count as long.
        letters += static_cast<double>(w.size() / 2);
        if (w.size() / 2 >= 7) ++long_words;
      }
    }
    for (const std::string& s : Sentences(text)) {
      ++sentences;
      if (Joined(s)) ++joined;
    }
  }
  const auto n = static_cast<double>(passages.size());
  return {lines / n, words / n, 100 * joined / sentences, letters / words,
          100 * long_words / words};
}

constexpr std::size_t kBandStarts[] = {0, 3, 6};  // passages 1-3, 4-6, 7-9

// Copies three passages from the band's start. The topic must have nine of them for band 2 to stay
// in range, which the tests assert before calling this.
Passages Band(const Topic& topic, std::size_t band) {
  const auto first = topic.passages.begin() + static_cast<std::ptrdiff_t>(kBandStarts[band]);
  return Passages(first, first + 3);
}

// The row as the source writes it, blanks runs counted as one.
std::string Row(const std::string& title, const Measures (&bands)[3]) {
  std::string row = title;
  // Appends one measure for the three bands. With "%.1f", the values 5, 6.25 and 8 become " 5.0 /
  // 6.2 / 8.0", and the next measure follows after a blank.
  const auto add = [&](const char* format, double Measures::*field) {
    for (std::size_t b = 0; b < 3; ++b) {
      char number[32];
      std::snprintf(number, sizeof number, format, bands[b].*field);
      row += (b == 0 ? " " : " / ") + std::string(number);
    }
  };
  add("%.1f", &Measures::lines);
  add("%.0f", &Measures::words);
  add("%.0f", &Measures::joined);
  add("%.2f", &Measures::letters);
  add("%.0f", &Measures::long_words);
  return row;
}

// Drops leading and trailing blanks and shortens runs inside, so "  a   b " becomes "a b". The
// source may thus align its table in columns and still match Row. Tabs are kept as they are.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Computes every row again from the passages and looks for it among the notes. The comparison is
// between texts, so a change too small to alter a rounded figure needs no new record.
TEST(BundledStories, TheMeasuresInTheSourceAreTrue) {
  const Source source = ReadSource();
  ASSERT_EQ(source.topics.size(), 6U);
  // A set makes the order of the rows among the other notes irrelevant.
  std::set<std::string> rows;
  for (const std::string& note : source.notes) rows.insert(Squeezed(note));
  Passages all[3];
  for (const Topic& topic : source.topics) {
    ASSERT_EQ(topic.passages.size(), 9U) << topic.title;
    Measures bands[3];
    for (std::size_t b = 0; b < 3; ++b) {
      bands[b] = Measure(Band(topic, b));
      // Pools each band over the six topics, 18 passages in all. The "all" row is measured on that
      // pool and is not an average of the topics' rows.
      for (const auto& passage : Band(topic, b)) all[b].push_back(passage);
    }
    const std::string row = Row(topic.title, bands);
    EXPECT_TRUE(rows.contains(row)) << "data/stories.txt should record: " << row;
  }
  const Measures bands[3] = {Measure(all[0]), Measure(all[1]), Measure(all[2])};
  const std::string row = Row("all", bands);
  EXPECT_TRUE(rows.contains(row)) << "data/stories.txt should record: " << row;
}

// Each band of a topic is plainly harder than the one below it: longer passages, more words,
// more sentences that join two thoughts.
TEST(BundledStories, EveryTopicGrowsFromBandToBand) {
  for (const Topic& topic : ReadSource().topics) {
    ASSERT_EQ(topic.passages.size(), 9U) << topic.title;
    const Measures bands[3] = {Measure(Band(topic, 0)), Measure(Band(topic, 1)),
                               Measure(Band(topic, 2))};
    // Compares the unrounded values and demands a strict rise, so two bands that print alike can
    // still pass and equal ones fail. Word length and the share of long words may fall.
    for (std::size_t b = 1; b < 3; ++b) {
      EXPECT_GT(bands[b].lines, bands[b - 1].lines) << topic.title << ", band " << b + 1;
      EXPECT_GT(bands[b].words, bands[b - 1].words) << topic.title << ", band " << b + 1;
      EXPECT_GT(bands[b].joined, bands[b - 1].joined) << topic.title << ", band " << b + 1;
    }
  }
}

// The sentence and joining rules the record is made with.
TEST(BundledStories, SentencesAndJoinedSentencesAreCounted) {
  struct Case {
    const char* text;
    std::size_t sentences;
    std::size_t joined;
  };
  // In the second case the end marks inside the quotes split the text into three sentences. In the
  // sixth, the quote within ד"ר follows no end mark and splits nothing, and only the first
  // sentence is joined, through ולכן.
  const Case cases[] = {
      {"הילד הלך. הילדה רצה!", 2, 0},
      {"\"עוד רגע!\" ביקש. \"עוד משחק!\"", 3, 0},
      {"אחד, שניים, שלושה... הנה בית הספר!", 2, 0},
      {"הוא חיפש, ולא מצא.", 1, 1},
      {"כשהאור התחלף, הם חצו.", 1, 1},
      {"ולכן הוא עלה. ד\"ר סלים חייכה.", 2, 1},
      {"הוא גבוה, חזק ומהיר.", 1, 0},
  };
  for (const Case& c : cases) {
    const auto sentences = Sentences(c.text);
    std::size_t joined = 0;
    for (const auto& s : sentences) joined += Joined(s) ? 1 : 0;
    EXPECT_EQ(sentences.size(), c.sentences) << c.text;
    EXPECT_EQ(joined, c.joined) << c.text;
  }
}

}  // namespace
