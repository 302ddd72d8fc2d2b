#include "host/terminal/term_keys.h"

#include <curses.h>

#include "platform/cp862.h"

namespace {

constexpr std::uint8_t kEsc = 27;
// A sequence longer than this is no key any terminal sends; it is dropped, not collected forever.
constexpr std::size_t kMaxParameters = 16;

struct CursesScan {
  int code;
  std::uint8_t scan;
};

// Keypad keys (A1 top left ... C3 bottom right) are the numeric pad with Num Lock off.
constexpr CursesScan kCursesScans[] = {
    {KEY_UP, 0x48},    {KEY_DOWN, 0x50},  {KEY_LEFT, 0x4B},  {KEY_RIGHT, 0x4D}, {KEY_HOME, 0x47},
    {KEY_END, 0x4F},   {KEY_PPAGE, 0x49}, {KEY_NPAGE, 0x51}, {KEY_IC, 0x52},    {KEY_DC, 0x53},
    {KEY_A1, 0x47},    {KEY_A3, 0x49},    {KEY_C1, 0x4F},    {KEY_C3, 0x51},    {KEY_B2, 0x4C},
    {KEY_F(1), 0x3B},  {KEY_F(2), 0x3C},  {KEY_F(3), 0x3D},  {KEY_F(4), 0x3E},  {KEY_F(5), 0x3F},
    {KEY_F(6), 0x40},  {KEY_F(7), 0x41},  {KEY_F(8), 0x42},  {KEY_F(9), 0x43},  {KEY_F(10), 0x44},
    {KEY_F(11), 0x85}, {KEY_F(12), 0x86},
};

// The number before the first ';' of a sequence's parameters, or 1 when there is none.
int FirstParameter(const std::string& parameters) {
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    any = true;
    if (value > 1000) return 0;
  }
  return any ? value : 1;
}

// The scan code of the key that ends in final_byte after ESC [ or ESC O; modifiers (Shift, Ctrl)
// are ignored, so Shift and an arrow still move. 0 for a sequence that is no key of ours.
std::uint8_t SequenceScan(std::uint8_t final_byte, const std::string& parameters) {
  switch (final_byte) {
    case 'A':
      return 0x48;
    case 'B':
      return 0x50;
    case 'C':
      return 0x4D;
    case 'D':
      return 0x4B;
    case 'H':
      return 0x47;
    case 'F':
      return 0x4F;
    case 'P':
      return 0x3B;
    case 'Q':
      return 0x3C;
    case 'R':
      return 0x3D;
    case 'S':
      return 0x3E;
    case '~':
      break;
    default:
      return 0;
  }
  switch (FirstParameter(parameters)) {
    case 1:
    case 7:
      return 0x47;
    case 2:
      return 0x52;
    case 3:
      return 0x53;
    case 4:
    case 8:
      return 0x4F;
    case 5:
      return 0x49;
    case 6:
      return 0x51;
    case 11:
      return 0x3B;
    case 12:
      return 0x3C;
    case 13:
      return 0x3D;
    case 14:
      return 0x3E;
    case 15:
      return 0x3F;
    case 17:
      return 0x40;
    case 18:
      return 0x41;
    case 19:
      return 0x42;
    case 20:
      return 0x43;
    case 21:
      return 0x44;
    case 23:
      return 0x85;
    case 24:
      return 0x86;
    default:
      return 0;
  }
}

}  // namespace

std::uint8_t ScanCodeForCursesKey(int code) {
  for (const CursesScan& entry : kCursesScans) {
    if (entry.code == code) return entry.scan;
  }
  return 0;
}

void TermKeyDecoder::Feed(int code, std::deque<PcKey>& keys) {
  if (code < 0) return;  // no input
  switch (state_) {
    case State::kGround:
      Ground(code, keys);
      return;
    case State::kEscape:
      if (code == '[' || code == 'O') {
        state_ = State::kSequence;
        introducer_ = static_cast<std::uint8_t>(code);
        parameters_.clear();
        return;
      }
      // Esc and then another key (Alt and a key, or two keys typed fast): both count.
      keys.push_back(PcKey{kEsc, 0});
      state_ = State::kGround;
      Ground(code, keys);
      return;
    case State::kSequence:
      // The Linux console sends ESC [ [ A for F1: the second '[' is part of the introducer.
      if (code == '[' && introducer_ == '[' && parameters_.empty()) {
        introducer_ = 'L';
        return;
      }
      if (code >= 0x20 && code <= 0x3F) {
        if (parameters_.size() >= kMaxParameters) {
          state_ = State::kSkip;
          return;
        }
        parameters_.push_back(static_cast<char>(code));
        return;
      }
      if (code >= 0x40 && code <= 0x7E) {
        FinishSequence(static_cast<std::uint8_t>(code), keys);
        return;
      }
      // Anything else cannot be part of a sequence: the sequence is dropped, the key counts.
      state_ = State::kGround;
      Ground(code, keys);
      return;
    case State::kSkip:
      if (code >= 0x20 && code <= 0x3F) return;
      state_ = State::kGround;
      if (code >= 0x40 && code <= 0x7E) return;  // the end of the sequence: dropped with it
      Ground(code, keys);
      return;
    case State::kUtf8:
      if (code >= 0x80 && code <= 0xBF) {
        const Utf8Decoder::Result result = utf8_.Feed(static_cast<std::uint8_t>(code));
        if (result == Utf8Decoder::Result::kMore) return;
        state_ = State::kGround;
        if (result == Utf8Decoder::Result::kError) return;  // overlong or beyond Unicode
        const auto byte = Cp862FromUnicode(utf8_.CodePoint());
        // Only the upper half of the code page: a typed "♥" must not become Ctrl-C.
        if (byte && *byte >= 0x80) keys.push_back(PcKey{*byte, 0});
        return;
      }
      // A broken character is dropped; the byte that broke it starts afresh.
      utf8_.Reset();
      state_ = State::kGround;
      Ground(code, keys);
      return;
  }
}

void TermKeyDecoder::Flush(std::deque<PcKey>& keys) {
  if (state_ == State::kEscape) keys.push_back(PcKey{kEsc, 0});
  utf8_.Reset();
  state_ = State::kGround;
}

void TermKeyDecoder::Ground(int code, std::deque<PcKey>& keys) {
  if (code >= 256) {
    if (code == KEY_ENTER) {
      keys.push_back(PcKey{13, 0});
    } else if (code == KEY_BACKSPACE) {
      keys.push_back(PcKey{8, 0});
    } else if (const std::uint8_t scan = ScanCodeForCursesKey(code); scan != 0) {
      keys.push_back(PcKey{0, scan});
    }
    return;  // resizes, the mouse and keys without a scan code of ours
  }
  if (code == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (code == 0) return;  // a zero byte would read as the first half of an extended key
  if (code < 0x80) {
    // Terminals send 127 for Backspace, and a line feed for Enter when the tty maps it.
    std::uint8_t ch = static_cast<std::uint8_t>(code);
    if (ch == 127) ch = 8;
    if (ch == 10) ch = 13;
    keys.push_back(PcKey{ch, 0});
    return;
  }
  // A stray continuation byte or no lead byte of UTF-8 is dropped.
  if (utf8_.Feed(static_cast<std::uint8_t>(code)) == Utf8Decoder::Result::kMore) {
    state_ = State::kUtf8;
  }
}

void TermKeyDecoder::FinishSequence(std::uint8_t final_byte, std::deque<PcKey>& keys) {
  state_ = State::kGround;
  std::uint8_t scan = 0;
  if (introducer_ == 'L') {
    if (final_byte >= 'A' && final_byte <= 'E')
      scan = static_cast<std::uint8_t>(0x3B + (final_byte - 'A'));
  } else if (introducer_ == 'O' && final_byte == 'M') {
    keys.push_back(PcKey{13, 0});  // Enter on the numeric pad
    return;
  } else if (introducer_ == 'O' && final_byte == '~') {
    scan = 0;
  } else {
    scan = SequenceScan(final_byte, parameters_);
  }
  if (scan != 0) keys.push_back(PcKey{0, scan});
}
