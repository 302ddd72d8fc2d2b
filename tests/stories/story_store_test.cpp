// The story file reader, the line store and the line reader.
#include "stories/story_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "story_fixtures.h"
#include "support/headless.h"
#include "support/temp_folder.h"

// Every allocation of this test program is counted, so that a test can see how many the store
// makes while it loads.
namespace {
// Constant initialisation sets the zero before other static objects run their constructors, so
// allocations made that early are counted as well. It is atomic because operator new may be called
// from several threads at once.
std::atomic<long> g_allocations{0};
// Out of line, so that the compiler never sees a free() meeting a new at a call site.
[[gnu::noinline]] void* CountedAllocation(std::size_t size) {
  ++g_allocations;
  // malloc(0) may return null, which would look like a failure here. An empty request therefore
  // asks for one byte, since operator new must return a usable pointer or throw.
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void CountedRelease(void* p) noexcept {
  std::free(p);
}
}  // namespace
// Replacing the global operators reaches the whole program, so memory taken inside the store and
// by std::string or std::vector is counted too. As it comes from malloc, each delete form below
// has to end in free.
void* operator new(std::size_t size) {
  return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
  return CountedAllocation(size);
}
void operator delete(void* p) noexcept {
  CountedRelease(p);
}
void operator delete[](void* p) noexcept {
  CountedRelease(p);
}
void operator delete(void* p, std::size_t) noexcept {
  CountedRelease(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  CountedRelease(p);
}

namespace {

using StoryStore = StoryTest;

// The rules behind the table: CR ends a line, and one LF directly after it is skipped; an LF
// anywhere else is an ordinary character. Ctrl-Z (0x1A) ends the file: text before it in the same
// line still counts as a line, but with no text before it no empty line is added. A line keeps its
// first 255 characters and the rest up to its end is dropped.
TEST_F(StoryStore, ReadsLinesAsTheRunTimeReadsAText) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
  };
  const std::string x300(300, 'x');
  // The literals break off after \x1A because a hex escape takes every hex digit that follows, so
  // the letters of "ef" or "cd" would become part of it.
  const Case cases[] = {
      {"CR alone", "ab\rcd\r", {"ab", "cd"}},
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"no end on the last line", "ab\r\ncd", {"ab", "cd"}},
      {"LF inside a line", "a\nb\r\nc", {"a\nb", "c"}},
      {"only one LF is skipped", "a\r\n\nb\r", {"a", "\nb"}},
      {"LF at the very start", "\nab\r", {"\nab"}},
      {"Ctrl-Z in a line ends the file there",
       "ab\r\ncd\x1A"
       "ef\r\ngh\r\n",
       {"ab", "cd"}},
      {"Ctrl-Z after a line end",
       "ab\r\n\x1A"
       "cd\r\n",
       {"ab"}},
      {"Ctrl-Z first",
       "\x1A"
       "ab\r\n",
       {}},
      {"a 300-character line keeps 255", x300 + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
      {"a 300-character last line", "a\r" + x300, {"a", std::string(255, 'x')}},
      {"empty lines count", "\r\n\r\nab\r\n\r\n", {"", "", "ab", ""}},
      {"CR CR", "\r\r", {"", ""}},
      {"empty file", "", {}},
      {"header bytes pass",
       "\xFE"
       "P\xFE\x80\r\n",
       {"\xFE"
        "P\xFE\x80"}},
  };
  for (const auto& c : cases) {
    StoreStoryText(c.file);
    EXPECT_EQ(AllStoryLines(), c.lines) << c.name;
    EXPECT_EQ(StoryLineCount, static_cast<std::int16_t>(c.lines.size())) << c.name;
  }
}

TEST_F(StoryStore, KeepsTheFirst1500LinesOfALongerFile) {
  std::string file;
  for (int k = 1; k <= 1600; ++k) file += "line " + std::to_string(k) + "\r\n";
  StoreStoryText(file);
  // An ASSERT rather than an EXPECT, because front() and back() below are undefined on an empty
  // vector.
  ASSERT_EQ(StoryLineCount, MaxStoryLines);
  const auto lines = AllStoryLines();
  EXPECT_EQ(lines.front(), "line 1");
  EXPECT_EQ(lines.back(), "line 1500");
}

// The end is reported as soon as the last line has been handed out, not after a further read
// fails. Reading on gives empty text, which an empty line gives too, so only StoryLinesEnded()
// tells the two apart.
TEST_F(StoryStore, TheReaderNeverHandsOutALineBeyondTheLast) {
  StoreStoryText("one\r\ntwo\r\n");
  OpenStoryLines();
  EXPECT_EQ(NextStoryLine(), "one");
  EXPECT_FALSE(StoryLinesEnded());
  EXPECT_EQ(NextStoryLine(), "two");
  EXPECT_TRUE(StoryLinesEnded());
  EXPECT_TRUE(NextStoryLine().empty());
  EXPECT_TRUE(StoryLinesEnded());
  // Opening again starts from the first line.
  OpenStoryLines();
  EXPECT_EQ(NextStoryLine(), "one");

  // With an empty store the reader stands at the end right after opening, before any read.
  ResetStoryStore();
  OpenStoryLines();
  EXPECT_TRUE(StoryLinesEnded());
  EXPECT_TRUE(NextStoryLine().empty());
}

TEST_F(StoryStore, CostsAboutTheFileSizeInAFewAllocations) {
  struct Case {
    int lines;
    int length;
  };
  const Case cases[] = {{10, 40}, {1500, 40}, {1500, 255}};
  for (const auto& c : cases) {
    std::string file;
    for (int k = 0; k < c.lines; ++k) {
      file += std::string(static_cast<std::size_t>(c.length), 'a') + "\r\n";
    }
    TempFolder folder;
    const CurrentFolder here(folder.path());
    folder.Write("stories.dat", file);
    ResetStoryStore();
    // The count is read only after the test has built its text, written the file and emptied the
    // store, so the difference covers the load alone.
    const long before = g_allocations;
    LoadStoryFile();
    const long made = g_allocations - before;
    ASSERT_EQ(StoryLineCount, c.lines);
    // The file's bytes, the block of lines and the table: never one allocation per line.
    EXPECT_LE(made, 12) << c.lines << " lines";
    // For 10 lines of 40 characters the file has 420 bytes, so the limit is 420 + 1 + 6000 = 6421.
    // The lower bound below is 10 * 41 = 410, the characters and one more byte for each line.
    EXPECT_LE(StoryStoreBytes(), file.size() + 1 + MaxStoryLines * 4) << c.lines << " lines";
    EXPECT_GE(StoryStoreBytes(), static_cast<std::size_t>(c.lines * (c.length + 1)));
  }
}

// The programs that end: start-up's load in a folder without a usable stories.dat.
void LoadStoriesBody() {
  LoadStoryFile();
}

TEST_F(StoryStore, AMissingOrUnreadableFileEndsTheProgramWithTheReasonAndTheRunTimesCode) {
  struct Case {
    const char* name;
    bool make_folder;  // a folder named stories.dat cannot be read as a file
    int code;
    const char* reason;
  };
  const Case cases[] = {
      {"missing", false, 2, "no such file"},
      {"a folder", true, 5, "access denied"},
  };
  for (const auto& c : cases) {
    HeadlessScreen screen;
    TempFolder folder;
    const CurrentFolder here(folder.path());
    if (c.make_folder) std::filesystem::create_directory(folder / "stories.dat");
    // The messages are compared as a whole list below, so whatever an earlier case left must go
    // first.
    ClearExitMessages();
    const int code = RunWithExitChain(LoadStoriesBody);
    EXPECT_EQ(code, c.code) << c.name;
    // The folder is asked from the system, as the temporary folder's own path may spell the same
    // place differently, for instance through a symbolic link.
    const std::string expected =
        std::string("stories.dat: ") + c.reason + " in " + std::filesystem::current_path().string();
    EXPECT_EQ(ExitMessages(), std::vector<std::string>{expected}) << c.name;
    EXPECT_EQ(StoryLineCount, 0) << c.name;
  }
}

// A body that returns normally gives code 0 and no message. The text mixes CR LF, a lone CR and a
// last line without an end.
TEST_F(StoryStore, APresentFileIsReadWhole) {
  TempFolder folder;
  const CurrentFolder here(folder.path());
  folder.Write("stories.dat", "first\r\nsecond\rthird");
  EXPECT_EQ(RunWithExitChain(LoadStoriesBody), 0);
  EXPECT_TRUE(ExitMessages().empty());
  EXPECT_EQ(AllStoryLines(), (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
