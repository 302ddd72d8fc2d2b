#include "stories/story_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/dos_files.h"
#include "platform/exit_chain.h"
#include "stories/story_format.h"

std::int16_t StoryLineCount = 0;

namespace {

// All lines live in one block, each a length byte followed by its characters; the table holds the
// offset of each line's length byte. Two allocations for the whole file, not one per line.
std::unique_ptr<char[]> g_line_bytes;
std::size_t g_line_bytes_size = 0;
std::unique_ptr<std::uint32_t[]> g_line_table;
std::int16_t g_line_cursor = 1;  // 1-based index of the next line handed out

std::string_view StoredLine(int k) {
  const std::uint32_t offset = g_line_table[static_cast<std::size_t>(k - 1)];
  const auto length = static_cast<std::uint8_t>(g_line_bytes[offset]);
  return {g_line_bytes.get() + offset + 1, length};
}

}  // namespace

void StoreStoryText(std::string_view contents) {
  ResetStoryStore();
  // Whatever follows Ctrl-Z is not part of the file, nor of the room it takes.
  const std::string_view file = contents.substr(0, contents.find(kStoryEndOfFile));
  // Each line costs at most its characters and its line end (the last may lack the line end), and
  // no more lines than the table holds, each of at most 255 characters, are kept.
  g_line_bytes_size = std::min(file.size() + 1, MaxStoryLines * (kStoryLineMax + 1));
  g_line_bytes = std::make_unique<char[]>(g_line_bytes_size);
  g_line_table = std::make_unique<std::uint32_t[]>(MaxStoryLines);

  std::size_t used = 0;  // bytes of the block filled so far
  ForEachStoryLine(file, [&used](std::string_view line) {
    if (StoryLineCount == MaxStoryLines) return false;
    const std::size_t length = std::min(line.size(), kStoryLineMax);
    g_line_table[static_cast<std::size_t>(StoryLineCount)] = static_cast<std::uint32_t>(used);
    g_line_bytes[used] = static_cast<char>(length);
    std::memcpy(g_line_bytes.get() + used + 1, line.data(), length);
    used += length + 1;
    ++StoryLineCount;
    return true;
  });
}

void LoadStoryFile() {
  std::string contents;
  const int error = DosReadWholeFile("stories.dat", contents);
  if (error != kDosOk) {
    // The game cannot go on without stories; a failure is never reported as a normal end.
    AddExitMessage(std::string("stories.dat: ") + DosErrorReason(error) + " in " +
                   DosCurrentFolder());
    Halt(error);
  }
  StoreStoryText(contents);
}

void OpenStoryLines() {
  g_line_cursor = 1;
}

Text NextStoryLine() {
  if (StoryLinesEnded()) return Text();
  Text line(StoredLine(g_line_cursor));
  ++g_line_cursor;
  return line;
}

bool StoryLinesEnded() {
  return g_line_cursor > StoryLineCount;
}

void CloseStoryLines() {}

std::size_t StoryStoreBytes() {
  if (!g_line_table) return 0;
  return g_line_bytes_size + MaxStoryLines * sizeof(std::uint32_t);
}

void ResetStoryStore() {
  g_line_bytes.reset();
  g_line_bytes_size = 0;
  g_line_table.reset();
  StoryLineCount = 0;
  g_line_cursor = 1;
}
