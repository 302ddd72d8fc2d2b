// The soak: many whole games headless, each on a story file and a teacher file of its own and a
// script of seeded random keys. No game may crash or show a screen it cannot have, the keys must
// reach every screen of the game, and the heap must not grow from game to game.
//
// SOAK_GAMES sets how many games run (a short run by default) and SOAK_SEED the seed; game n plays
// the same way for the same seed, and SOAK_FIRST=n SOAK_GAMES=1 replays it alone.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "menus/menu_keys.h"
#include "support/program/run_game.h"
#include "ui/keys.h"
#include "ui/visual_order.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZIMRONA_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZIMRONA_SOAK_ASAN 1
#endif
#endif
#ifdef ZIMRONA_SOAK_ASAN
// The sanitizer's own count of the bytes in use (its allocator replaces the C library's).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr long long kDefaultGames = 300;
constexpr long long kDefaultSeed = 20240601;
constexpr int kBatch = 50;
// The heap in use after a batch may differ a little from the first (whatever the last game left in
// a reused buffer); a block kept behind by every game passes this long before a soak ends.
constexpr long long kHeapSlackBytes = 16 * 1024;
// The exit code of the run time's report when the teacher file cannot be read whole.
constexpr int kReadErrorCode = 100;

long long EnvNumber(const char* name, long long fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  return std::strtoll(value, nullptr, 10);
}

long long HeapInUse() {
#ifdef ZIMRONA_SOAK_ASAN
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<long long>(mallinfo2().uordblks);
#endif
}

using Rng = std::mt19937_64;

int Pick(Rng& rng, int low, int high) {
  return std::uniform_int_distribution(low, high)(rng);
}
bool Chance(Rng& rng, double p) {
  return std::bernoulli_distribution(p)(rng);
}

// A Hebrew word of one to five letters (alef to tav, finals included), UTF-8 in reading order.
std::string Word(Rng& rng) {
  std::string word;
  const int letters = Pick(rng, 1, 5);
  for (int i = 0; i < letters; ++i) {
    word += '\xD7';
    word += static_cast<char>(0x90 + Pick(rng, 0, 26));
  }
  return word;
}

std::string Words(Rng& rng, int fewest, int most) {
  static const char* const kAfter[] = {"", "", "", ",", ".", "?", "!"};
  std::string text;
  const int count = Pick(rng, fewest, most);
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ' ';
    text += Word(rng);
    text += kAfter[Pick(rng, 0, 6)];
  }
  return text;
}

// A small story file: short passages, so that random letters can finish them. Now and then a
// topic's count disagrees with the passages that follow it.
std::string RandomStories(Rng& rng) {
  StoryFileBuilder builder;
  const int topics = Pick(rng, 1, 4);
  for (int t = 0; t < topics; ++t) {
    const int passages = Pick(rng, 1, 4);
    const int written = Chance(rng, 0.04) ? passages + Pick(rng, -1, 1) : passages;
    builder.Topic(Words(rng, 1, 3), written);
    for (int p = 0; p < passages; ++p) {
      builder.Passage(Chance(rng, 0.2) ? std::string() : Words(rng, 1, 3));
      const int lines = Pick(rng, 1, 3);
      for (int l = 0; l < lines; ++l) builder.Line(Words(rng, 1, 4) + ".");
    }
  }
  return builder.Bytes();
}

// No teacher file, one of 738 bytes with some members disabled, or now and then a short one.
enum class Teacher { kNone, kFull, kShort };

Teacher RandomTeacher(Rng& rng, std::string& bytes) {
  const int kind = Pick(rng, 0, 99);
  if (kind < 30) return Teacher::kNone;
  if (kind < 33) {
    bytes = std::string(static_cast<std::size_t>(Pick(rng, 0, 737)), '\0');
    return Teacher::kShort;
  }
  TeacherFileBuilder teacher;
  for (int t = 1; t <= 5; ++t) {
    if (Chance(rng, 0.1)) teacher.Topic(t);
    for (int p = 1; p <= 5; ++p)
      if (Chance(rng, 0.1)) teacher.Passage(t, p);
  }
  for (int c = 1; c <= 9; ++c)
    if (Chance(rng, 0.15)) teacher.Completion(c);
  for (int g = 1; g <= 5; ++g)
    if (Chance(rng, 0.15)) teacher.Guesses(g);
  bytes = teacher.Bytes();
  return Teacher::kFull;
}

// The keys of one game, with the code each one gives in the game (0 for a key it ignores).
struct Script {
  std::vector<std::uint8_t> codes;
};

Script RandomKeys(Rng& rng, HeadlessConsole& console) {
  static const char kLetters[] = "TCDSVUZJYHLFKONIBXGPMERAtcdsvuzjyhlfkonibxgpmera;,.";
  static const std::uint8_t kArrows[] = {kScanUp, kScanDown, kScanLeft, kScanRight};
  static const std::uint8_t kOtherScans[] = {kScanF2,     kScanF3,       kScanHome,   kScanEnd,
                                             kScanPageUp, kScanPageDown, kScanDelete, kScanF10};
  static const char kOthers[] = " 0123456789-=/'`\t\b";
  Script script;
  // The settings screen throws away keys typed while it is built.
  console.AddPause(500);
  // Many games begin the way a pupil does: down to the completion line, open its list, walk down
  // it and choose; the random keys that follow may change everything again.
  if (Chance(rng, 0.5)) {
    const int walk = Pick(rng, 0, 8);
    for (int i = 0; i < 2 + walk; ++i) {
      if (i == 2) {
        console.AddKey(KeyEnter);
        script.codes.push_back(KeyEnter);
      }
      console.AddExtendedKey(kScanDown);
      script.codes.push_back(KeyDown);
    }
    if (walk == 0) {
      console.AddKey(KeyEnter);
      script.codes.push_back(KeyEnter);
    }
    console.AddKey(KeyEnter);
    script.codes.push_back(KeyEnter);
  }
  const int keys = Pick(rng, 40, 400);
  for (int i = 0; i < keys; ++i) {
    if (Chance(rng, 0.08)) console.AddPause(Pick(rng, 100, 3000));
    const int roll = Pick(rng, 0, 999);
    std::uint8_t code = 0;
    if (roll < 440) {
      const auto ch = static_cast<std::uint8_t>(kLetters[Pick(rng, 0, sizeof kLetters - 2)]);
      console.AddKey(ch);
      code = MapKeyChar(ch);
    } else if (roll < 640) {
      // An arrow is often held down for a few moves, as a pupil walks down a list.
      const std::uint8_t scan = kArrows[Pick(rng, 0, 3)];
      const int repeats = Chance(rng, 0.4) ? Pick(rng, 1, 8) : 0;
      for (int r = 0; r < repeats; ++r) {
        console.AddExtendedKey(scan);
        script.codes.push_back(ExtendedKeyCode(scan));
      }
      console.AddExtendedKey(scan);
      code = ExtendedKeyCode(scan);
    } else if (roll < 760) {
      console.AddKey(KeyEnter);
      code = KeyEnter;
    } else if (roll < 820) {
      console.AddKey(KeyEsc);
      code = KeyEsc;
    } else if (roll < 880) {
      console.AddKey('v');  // the start key
      code = KeyStart;
    } else if (roll < 920) {
      console.AddExtendedKey(kScanF1);
      code = KeyF1;
    } else if (roll < 935) {
      console.AddExtendedKey(kScanF9);
      code = KeyF9;
    } else if (roll < 950) {
      console.AddKey('f');  // yes
      code = KeyYes;
    } else if (roll < 975) {
      console.AddKey('k');  // no
      code = KeyNo;
    } else if (roll < 990) {
      const std::uint8_t scan = kOtherScans[Pick(rng, 0, 7)];
      console.AddExtendedKey(scan);
      code = ExtendedKeyCode(scan);
    } else {
      const auto ch = static_cast<std::uint8_t>(kOthers[Pick(rng, 0, sizeof kOthers - 2)]);
      console.AddKey(ch);
      code = MapKeyChar(ch);
    }
    script.codes.push_back(code);
  }
  return script;
}

bool Shows(const ScreenShot& shot, const std::string& stored) {
  for (int row = 1; row <= 25; ++row)
    if (shot.Row(row).find(stored) != std::string::npos) return true;
  return false;
}

// What the soak must have seen by its end.
struct Coverage {
  std::map<std::string, int> screens;  // screen name: keys taken on it
  int played_completion[10] = {};      // passages started with this completion type
  int played_guesses[6] = {};

  void Screen(const std::string& name) { ++screens[name]; }
};

void Record(const GameRun& run, const Script& script, Coverage& seen) {
  static const std::string topic_list = Heb(" בחר את הנושא: ");
  static const std::string passage_list = Heb(" בחר את הקטע: ");
  static const std::string completion_list = Heb(" באיזה סוג של השלמה ברצונך לשחק? ");
  static const std::string strip_hint = Heb("←→ - הזזת סמן    <─┘ - בחירה");
  static const std::string settings_hint = Heb("↑↓ - עבור סעיף    <─┘ - בחירה");
  static const std::string quit = Heb("מעוניין לצאת מהמשחק? (כ\\ל)");
  static const std::string end_menu = Heb("יציאה מן המשחק");
  static const std::string replay = Heb("לשחק שוב? (כ\\ל)");
  static const std::string score = Heb(" ניקוד:  ");
  static const std::string page = Heb("דף ");

  for (std::size_t i = 0; i < run.shots.size() && i < script.codes.size(); ++i) {
    const ScreenShot& shot = run.shots[i];
    const std::uint8_t code = script.codes[i];
    if (shot.columns == 40) {
      if (Shows(shot, replay)) {
        seen.Screen(code == KeyYes ? "replay question, yes" : "replay question");
      } else if (Shows(shot, end_menu)) {
        seen.Screen("end menu");
      } else if (Shows(shot, score)) {
        seen.Screen("play");
      }
      continue;
    }
    if (Shows(shot, quit)) {
      seen.Screen(code == KeyNo ? "quit question, no" : "quit question");
    } else if (Shows(shot, topic_list)) {
      seen.Screen("topic list");
    } else if (Shows(shot, passage_list)) {
      seen.Screen("passage list");
    } else if (Shows(shot, completion_list)) {
      seen.Screen("completion list");
    } else if (Shows(shot, strip_hint)) {
      seen.Screen("guesses strip");
    } else if (Shows(shot, settings_hint)) {
      seen.Screen("settings screen");
    } else {
      for (int n = 1; n <= 6; ++n)
        if (shot.Row(1, 2, 6) == " " + std::to_string(n) + page)
          seen.Screen("help page " + std::to_string(n));
    }
  }
  // A start: the start key taken on the settings screen, the next key in play. The settings
  // screen showed the example of the type and the guesses that the passage is played with.
  for (std::size_t i = 0; i + 1 < run.shots.size() && i < script.codes.size(); ++i) {
    const ScreenShot& before = run.shots[i];
    if (script.codes[i] != KeyStart || before.columns != 80 || run.shots[i + 1].columns != 40) {
      continue;
    }
    for (int c = 1; c <= 9; ++c)
      if (before.Row(kCompletionRow).find(CompletionExamples[c].view()) != std::string::npos) {
        ++seen.played_completion[c];
      }
    for (int g = 1; g <= 5; ++g)
      if (before.Row(kGuessesRow).find(static_cast<char>('0' + g)) != std::string::npos) {
        ++seen.played_guesses[g];
      }
  }
}

// What must hold on every screen of every game.
void CheckScreens(const GameRun& run) {
  for (std::size_t i = 0; i < run.shots.size(); ++i) {
    const ScreenShot& shot = run.shots[i];
    ASSERT_TRUE(shot.columns == 40 || shot.columns == 80) << "key " << i;
    ASSERT_GE(shot.cursor_column, 1) << "key " << i;
    ASSERT_LE(shot.cursor_column, shot.columns) << "key " << i;
    ASSERT_GE(shot.cursor_row, 1) << "key " << i;
    ASSERT_LE(shot.cursor_row, 25) << "key " << i;
    if (i > 0) {
      ASSERT_GE(shot.time_ms, run.shots[i - 1].time_ms) << "key " << i;
    }
  }
}

TEST(Soak, RandomGamesReachEveryScreenWithoutCrashOrGrowth) {
  const long long games = EnvNumber("SOAK_GAMES", kDefaultGames);
  const auto seed = static_cast<std::uint64_t>(EnvNumber("SOAK_SEED", kDefaultSeed));
  const long long first = EnvNumber("SOAK_FIRST", 0);
  std::printf("soak: %lld games from game %lld, SOAK_SEED=%llu\n", games, first,
              static_cast<unsigned long long>(seed));

  Coverage seen;
  std::vector<long long> heap_after_batches;
  for (long long n = first; n < first + games; ++n) {
    if (n > first && (n - first) % kBatch == 0) heap_after_batches.push_back(HeapInUse());
    SCOPED_TRACE("replay with SOAK_SEED=" + std::to_string(seed) +
                 " SOAK_FIRST=" + std::to_string(n) + " SOAK_GAMES=1");
    std::seed_seq seeds{seed, static_cast<std::uint64_t>(n)};
    Rng rng(seeds);
    TempFolder folder;
    folder.Write("stories.dat", RandomStories(rng));
    std::string teacher_bytes;
    const Teacher teacher = RandomTeacher(rng, teacher_bytes);
    if (teacher != Teacher::kNone) folder.Write("teacher.def", teacher_bytes);
    std::vector<std::string> environment;
    if (Chance(rng, 0.2)) environment.push_back("LIMKOS=1");  // network mode, sound off

    HeadlessConsole console;
    const Script script = RandomKeys(rng, console);
    const GameRun run = RunGame(console, folder.path(), environment);

    if (teacher == Teacher::kShort && environment.empty()) {
      ASSERT_EQ(run.exit_code, kReadErrorCode);
    } else {
      ASSERT_TRUE(run.exit_code == 0 || run.exit_code == kHeadlessScriptEnded)
          << "exit code " << run.exit_code;
    }
    ASSERT_LE(run.shots.size(), script.codes.size());
    ASSERT_NO_FATAL_FAILURE(CheckScreens(run));
    Record(run, script, seen);
  }

  std::printf("soak: keys taken on each screen:\n");
  for (const auto& [name, keys] : seen.screens) std::printf("  %-24s %d\n", name.c_str(), keys);
  for (int c = 1; c <= 9; ++c)
    std::printf("soak: plays of completion %d: %d\n", c, seen.played_completion[c]);
  for (int g = 1; g <= 5; ++g)
    std::printf("soak: plays with %d guesses: %d\n", g, seen.played_guesses[g]);
  for (long long heap : heap_after_batches) std::printf("soak: heap in use %lld\n", heap);

  // Only a run long enough to be a soak must have been everywhere; a replay of one game need not.
  if (games >= kDefaultGames) {
    const char* const screens[] = {
        "settings screen",     "topic list",    "passage list",      "completion list",
        "guesses strip",       "quit question", "quit question, no", "help page 1",
        "help page 2",         "help page 3",   "help page 4",       "help page 5",
        "help page 6",         "play",          "end menu",          "replay question",
        "replay question, yes"};
    for (const char* name : screens) EXPECT_GT(seen.screens[name], 0) << "never reached: " << name;
    for (int c = 1; c <= 9; ++c)
      EXPECT_GT(seen.played_completion[c], 0) << "never played completion type " << c;
    for (int g = 1; g <= 5; ++g) EXPECT_GT(seen.played_guesses[g], 0) << "never played " << g;
  }
  // The first batch has filled the caches of the run time and the library; later ones must not
  // need more.
  for (std::size_t b = 1; b < heap_after_batches.size(); ++b) {
    EXPECT_LE(heap_after_batches[b] - heap_after_batches[0], kHeapSlackBytes)
        << "the heap grew by batch " << b + 1;
  }
}

}  // namespace
