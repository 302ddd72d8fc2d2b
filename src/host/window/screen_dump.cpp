/*
 * Turns a drawn frame into one byte string of fixed size and back: the magic, twelve little-endian
 * 32-bit numbers, then the raw cells. DumpFrame gathers the window's state and hands it to
 * WriteScreenDump; ReadScreenDump finds the numbers by position alone, so writer and reader must
 * keep the same order.
 */
#include "host/window/screen_dump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/window/private/window_backend.h"

namespace {

constexpr char kMagic[8] = {'Z', 'S', 'C', 'R', 'E', 'E', 'N', '2'};
constexpr std::size_t kFields = 12;  // 32-bit numbers after the magic
constexpr std::size_t kSize = sizeof kMagic + kFields * 4 + kScreenMemoryBytes;

// Lowest byte first, whatever the machine's own order: 0x0102 becomes 02 01 00 00.
void PutNumber(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t GetNumber(const std::string& in, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    // Without the unsigned cast a byte from 0x80 up could be sign-extended and set the higher
    // bits.
    value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

}  // namespace

bool WriteScreenDump(const std::string& path, const ScreenDump& dump) {
  std::string bytes(kMagic, sizeof kMagic);
  for (int value :
       {static_cast<int>(dump.frame), dump.columns, dump.cursor_column, dump.cursor_row,
        dump.cursor_visible ? 1 : 0, dump.phase.text_shown ? 1 : 0, dump.phase.cursor_shown ? 1 : 0,
        dump.scale, dump.left, dump.top, dump.width, dump.height}) {
    PutNumber(bytes, static_cast<std::uint32_t>(value));
  }
  bytes.append(reinterpret_cast<const char*>(dump.cells.data()), dump.cells.size());
  const std::string temporary = path + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return false;
  }
  // The block has closed the stream, so its buffer is written out before the rename.
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}

std::optional<ScreenDump> ReadScreenDump(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file reads as an empty string and fails here; past this check every fixed offset
  // lies inside bytes.
  if (bytes.size() != kSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    return std::nullopt;
  }
  auto field = [&bytes](std::size_t i) {
    // Negative offsets survive the trip: -8 is stored as 0xFFFFFFF8 and comes back as -8.
    return static_cast<int>(GetNumber(bytes, sizeof kMagic + 4 * i));
  };
  ScreenDump dump;
  dump.frame = static_cast<std::uint32_t>(field(0));
  dump.columns = field(1);
  dump.cursor_column = field(2);
  dump.cursor_row = field(3);
  dump.cursor_visible = field(4) != 0;
  dump.phase = BlinkPhase{field(5) != 0, field(6) != 0};
  dump.scale = field(7);
  dump.left = field(8);
  dump.top = field(9);
  dump.width = field(10);
  dump.height = field(11);
  std::memcpy(dump.cells.data(), bytes.data() + sizeof kMagic + kFields * 4, dump.cells.size());
  return dump;
}

void WindowConsole::DumpFrame(const BlinkPhase& phase) {
  ScreenDump dump;
  dump.frame = frames_;
  std::memcpy(dump.cells.data(), view_.cells, dump.cells.size());
  dump.columns = view_.columns;
  dump.cursor_column = view_.cursor_column;
  dump.cursor_row = view_.cursor_row;
  dump.cursor_visible = view_.cursor_visible;
  dump.phase = phase;
  // The factor counts only if the placed width is exactly that multiple, for example twice
  // kVideoWidth for 2.
  dump.scale = place_.width == scaler_.Factor() * kVideoWidth ? scaler_.Factor() : 0;
  dump.left = place_.left;
  dump.top = place_.top;
  dump.width = place_.width;
  dump.height = place_.height;
  WriteScreenDump(dump_path_, dump);
}
