/*
 * Turns a teacher's typed choices into changes of a fixed-size settings block, and tells what that
 * block leaves to a pupil. A change is parsed and range-checked first, then applied to one
 * NumberSet of the block, which is copied from the start of the file's bytes and later laid back
 * over it. The sets hold disabled numbers, so an empty set leaves every choice open. In
 * topics_and_passages, set 0 holds the topics and set T the passages of topic T. PupilCanStart
 * judges a block, TeacherWarnings calls it on partial copies, and DescribeTeacherSettings reports
 * the results of both.
 */
#include "teacher_file.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "state/game_state.h"
#include "words.h"

namespace {

// The game's own limits, by the short names of the teacher's changes.
constexpr int kTopics = kMaxTopics;
constexpr int kPassages = kMaxPassages;
constexpr int kCompletions = kCompletionTypes;
constexpr int kGuesses = kMaxGuesses;

// "from 1 to N" for a message.
std::string OneTo(int last) {
  return "from 1 to " + std::to_string(last);
}

// Indexed by the completion type itself, which starts at 1, so slot 0 is only a filler. A name
// missing at the end would leave a null pointer that DescribeTeacherSettings then appends to a
// string.
const char* const kCompletionNames[kCompletions + 1] = {
    "",
    "last letter of each word",
    "every second letter",
    "inner letters",
    "all but the first letter",
    "every second word",
    "all but the last letter",
    "all but sentence openers",
    "all letters",
    "all letters, as blanks",
};

// A whole number from first to last with nothing else, or nullopt.
std::optional<int> ParseNumber(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character that is no digit, so "3x" converts to 3 but leaves ptr
  // before the end and is refused. Empty text and a number too big for int are refused as well.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Takes the optional as ParseNumber returns it, so unreadable text and a number out of range fail
// in the same test, and the caller may dereference after it succeeds.
bool InRange(std::optional<int> n, int high) {
  return n && *n >= 1 && *n <= high;
}

// Without titles every topic number counts as present. With them the shorter of the two limits
// holds: a story file of 5 topics gives 5, one of 30 gives kTopics.
int TopicsToTry(const std::vector<StoryTopic>* stories) {
  if (!stories) return kTopics;
  return static_cast<int>(std::min<std::size_t>(stories->size(), kTopics));
}

// With titles given, the topic must lie between 1 and their count, since it indexes the vector
// unchecked. Loops bounded by TopicsToTry keep to that.
int PassagesToTry(const std::vector<StoryTopic>* stories, int topic) {
  if (!stories) return kPassages;
  const auto& passages = (*stories)[static_cast<std::size_t>(topic - 1)].passages;
  return static_cast<int>(std::min<std::size_t>(passages.size(), kPassages));
}

// The number alone when there are no titles or the story file ends before this topic, because a
// teacher file may disable numbers that the stories do not have.
std::string TopicLabel(const std::vector<StoryTopic>* stories, int t) {
  std::string label = std::to_string(t);
  if (stories && t <= static_cast<int>(stories->size()))
    label += " \"" + (*stories)[static_cast<std::size_t>(t - 1)].title + "\"";
  return label;
}

// Falls back to the bare number when the topic or passage is beyond the story file, or when the
// passage has an empty title.
std::string PassageLabel(const std::vector<StoryTopic>* stories, int t, int p) {
  std::string label = std::to_string(p);
  if (!stories || t > static_cast<int>(stories->size())) return label;
  const auto& passages = (*stories)[static_cast<std::size_t>(t - 1)].passages;
  if (p <= static_cast<int>(passages.size()) && !passages[static_cast<std::size_t>(p - 1)].empty())
    label += " \"" + passages[static_cast<std::size_t>(p - 1)] + "\"";
  return label;
}

std::string Join(const std::vector<std::string>& items) {
  if (items.empty()) return "none";
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

// An open topic whose passages are all closed is one a pupil may pick and then cannot play.
std::vector<std::string> OpenTopicsWithoutPassages(const TeacherSettingsBlock& block,
                                                   const std::vector<StoryTopic>& stories) {
  std::vector<std::string> warnings;
  for (int t = 1; t <= TopicsToTry(&stories); ++t) {
    // A closed topic cannot be picked, so the state of its passages needs no warning.
    if (block.topics_and_passages[0].Contains(t)) continue;
    const int passages = PassagesToTry(&stories, t);
    bool open = false;
    for (int p = 1; p <= passages; ++p) open = open || !block.topics_and_passages[t].Contains(p);
    // A topic with no passages at all also leaves open false; the count test keeps it from being
    // reported as having all of them disabled.
    if (!open && passages > 0)
      warnings.push_back(Say("topic %1 is open, but every passage of it is disabled",
                             "נושא %1 פתוח, אבל כל הקטעים שלו חסומים", {TopicLabel(&stories, t)}));
  }
  return warnings;
}

}  // namespace

std::optional<TeacherChange> ParseTeacherChange(bool disable, std::string_view text,
                                                std::string& error) {
  TeacherChange change;
  change.disable = disable;
  const auto colon = text.find(':');
  // Without a colon, find gives npos and the whole text becomes the kind. "topic" alone thus still
  // reaches its own branch, where the empty value fails and the message names the expected range.
  const std::string_view kind = text.substr(0, colon);
  const std::string_view value =
      colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
  const std::string quoted = "\"" + std::string(text) + "\"";
  if (kind == "topic") {
    change.kind = TeacherChange::kTopic;
    const auto n = ParseNumber(value);
    if (!InRange(n, kTopics)) {
      error = quoted + ": a topic is a number " + OneTo(kTopics);
      return std::nullopt;
    }
    change.number = *n;
  } else if (kind == "passage") {
    change.kind = TeacherChange::kPassage;
    const auto slash = value.find('/');
    // "3/7" gives topic 3 and passage 7. Without a slash the first part is the whole value and the
    // second is nullopt, so "3" is refused; "3/7/1" is refused because "7/1" is no number.
    const auto t = ParseNumber(value.substr(0, slash));
    const auto p =
        slash == std::string_view::npos ? std::nullopt : ParseNumber(value.substr(slash + 1));
    if (!InRange(t, kTopics) || !InRange(p, kPassages)) {
      error = quoted + ": a passage is TOPIC/PASSAGE, each a number " + OneTo(kPassages);
      return std::nullopt;
    }
    change.topic = *t;
    change.number = *p;
  } else if (kind == "completion") {
    change.kind = TeacherChange::kCompletion;
    const auto n = ParseNumber(value);
    if (!InRange(n, kCompletions)) {
      error = quoted + ": a completion type is a number " + OneTo(kCompletions);
      return std::nullopt;
    }
    change.number = *n;
  } else if (kind == "guesses") {
    change.kind = TeacherChange::kGuesses;
    const auto n = ParseNumber(value);
    if (!InRange(n, kGuesses)) {
      error = quoted + ": a guess count is a number " + OneTo(kGuesses);
      return std::nullopt;
    }
    change.number = *n;
  } else {
    error = quoted + ": say topic:T, passage:T/P, completion:C or guesses:G";
    return std::nullopt;
  }
  return change;
}

// Expects numbers already checked by ParseTeacherChange. A passage change whose topic is still the
// default 0 would land in set 0 and alter the topics instead.
void ApplyTeacherChange(TeacherSettingsBlock& block, const TeacherChange& change) {
  NumberSet* set = nullptr;
  switch (change.kind) {
    case TeacherChange::kTopic:
      set = &block.topics_and_passages[0];
      break;
    case TeacherChange::kPassage:
      set = &block.topics_and_passages[change.topic];
      break;
    case TeacherChange::kCompletion:
      set = &block.completions;
      break;
    case TeacherChange::kGuesses:
      set = &block.guesses;
      break;
  }
  // Disabling adds to the set and enabling removes from it, since the block records what is taken
  // away.
  if (change.disable) {
    set->Add(change.number);
  } else {
    set->Remove(change.number);
  }
}

std::optional<TeacherSettingsBlock> TeacherBlockFromBytes(std::string_view bytes) {
  if (bytes.size() < static_cast<std::size_t>(kTeacherFileBytes)) return std::nullopt;
  TeacherSettingsBlock block;
  // The size test above must come first, as the copy reads exactly kTeacherFileBytes whatever the
  // length of the input. Longer input is accepted and its tail ignored.
  std::memcpy(&block, bytes.data(), kTeacherFileBytes);
  return block;
}

std::string TeacherBytesWithBlock(std::string bytes, const TeacherSettingsBlock& block) {
  if (bytes.size() < static_cast<std::size_t>(kTeacherFileBytes))
    bytes.resize(kTeacherFileBytes, '\0');
  // Only the front is overwritten, so a file of 800 bytes keeps its last 62 unchanged.
  std::memcpy(bytes.data(), &block, kTeacherFileBytes);
  return bytes;
}

bool PupilCanStart(const TeacherSettingsBlock& block, const std::vector<StoryTopic>* stories,
                   std::string& why) {
  bool completion = false, guesses = false;
  for (int c = 1; c <= kCompletions; ++c) completion = completion || !block.completions.Contains(c);
  for (int g = 1; g <= kGuesses; ++g) guesses = guesses || !block.guesses.Contains(g);
  // The game starts on the first topic number left open, whether the story file has it or not.
  int first_topic = 0;
  // Counting down leaves the lowest open number in first_topic. With 1 and 2 disabled it ends at
  // 3, and it stays 0 when no topic is open.
  for (int t = kTopics; t >= 1; --t)
    if (!block.topics_and_passages[0].Contains(t)) first_topic = t;
  bool passage = false;
  for (int t = 1; t <= TopicsToTry(stories); ++t) {
    if (block.topics_and_passages[0].Contains(t)) continue;
    // Only passages that the stories have can count. If a topic has 3 passages and 1 to 3 are
    // disabled, the open numbers 4 and up do not help the pupil.
    for (int p = 1; p <= PassagesToTry(stories, t); ++p)
      passage = passage || !block.topics_and_passages[t].Contains(p);
  }
  // The first obstacle found is the only one reported, so the order matters: a missing topic also
  // means no open passage, and must be named before it.
  if (first_topic == 0) {
    why = Say("every topic is disabled", "כל הנושאים חסומים");
  } else if (stories && first_topic > static_cast<int>(stories->size())) {
    why =
        Say("every topic of the story file is disabled, so the game stops with ERROR! at start",
            "כל הנושאים שבקובץ הסיפורים חסומים, ולכן המשחק נעצר מיד בהתחלה עם \u2068ERROR!\u2069");
  } else if (!passage) {
    why =
        Say("every passage of the open topics is disabled", "כל הקטעים של הנושאים הפתוחים חסומים");
  } else if (!completion) {
    why = Say("every completion type is disabled", "כל סוגי ההשלמה חסומים");
  } else if (!guesses) {
    why = Say("every guess count is disabled", "כל מספרי הניחושים חסומים");
  } else {
    why.clear();
    return true;
  }
  return false;
}

std::string DescribeTeacherSettings(const TeacherSettingsBlock& block,
                                    const std::vector<StoryTopic>* stories) {
  std::vector<std::string> topics, completions, guesses;
  std::string passages;
  // Runs over the full range of the block, not just the topics in the story file, so disabled
  // numbers beyond the stories are listed too, as are passages of closed topics.
  for (int t = 1; t <= kTopics; ++t) {
    if (block.topics_and_passages[0].Contains(t)) topics.push_back(TopicLabel(stories, t));
    std::vector<std::string> closed;
    for (int p = 1; p <= kPassages; ++p)
      if (block.topics_and_passages[t].Contains(p)) closed.push_back(PassageLabel(stories, t, p));
    if (!closed.empty())
      passages += "  topic " + TopicLabel(stories, t) + ": " + Join(closed) + "\n";
  }
  for (int c = 1; c <= kCompletions; ++c)
    if (block.completions.Contains(c))
      completions.push_back(std::to_string(c) + " (" + kCompletionNames[c] + ")");
  for (int g = 1; g <= kGuesses; ++g)
    if (block.guesses.Contains(g)) guesses.push_back(std::to_string(g));
  std::string out = "Disabled topics: " + Join(topics) + "\n";
  out += "Disabled passages:" + std::string(passages.empty() ? " none\n" : "\n" + passages);
  out += "Disabled completion types: " + Join(completions) + "\n";
  out += "Disabled guess counts: " + Join(guesses) + "\n";
  // The reason is not printed here, because the warnings added below word it again.
  std::string why;
  out += PupilCanStart(block, stories, why) ? "A pupil can start a game.\n"
                                            : "A pupil cannot start a game.\n";
  for (const auto& warning : TeacherWarnings(block, stories)) out += "Warning: " + warning + ".\n";
  return out;
}

std::vector<std::string> TeacherWarnings(const TeacherSettingsBlock& block,
                                         const std::vector<StoryTopic>* stories) {
  std::vector<std::string> warnings;
  // Each kind of choice on its own, so that every one left with nothing is named.
  TeacherSettingsBlock topics_only = block;
  topics_only.completions = NumberSet{};
  topics_only.guesses = NumberSet{};
  // An otherwise empty block has every topic, passage and guess count open, so PupilCanStart can
  // fail only on completion types. The stories are left out of that call so that they cannot add
  // another reason.
  TeacherSettingsBlock completions_only{};
  completions_only.completions = block.completions;
  TeacherSettingsBlock guesses_only{};
  guesses_only.guesses = block.guesses;
  std::string why;
  if (!PupilCanStart(topics_only, stories, why)) warnings.push_back(why);
  if (!PupilCanStart(completions_only, nullptr, why)) warnings.push_back(why);
  if (!PupilCanStart(guesses_only, nullptr, why)) warnings.push_back(why);
  // Without the titles nothing says how many passages a topic has.
  if (stories) {
    const auto closed = OpenTopicsWithoutPassages(block, *stories);
    warnings.insert(warnings.end(), closed.begin(), closed.end());
  }
  return warnings;
}
