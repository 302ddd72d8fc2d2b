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
    {KEY_UP, kScanUp},        {KEY_DOWN, kScanDown},      {KEY_LEFT, kScanLeft},
    {KEY_RIGHT, kScanRight},  {KEY_HOME, kScanHome},      {KEY_END, kScanEnd},
    {KEY_PPAGE, kScanPageUp}, {KEY_NPAGE, kScanPageDown}, {KEY_IC, kScanInsert},
    {KEY_DC, kScanDelete},    {KEY_A1, kScanHome},        {KEY_A3, kScanPageUp},
    {KEY_C1, kScanEnd},       {KEY_C3, kScanPageDown},    {KEY_B2, kScanKeypad5},
    {KEY_F(1), kScanF1},      {KEY_F(2), kScanF2},        {KEY_F(3), kScanF3},
    {KEY_F(4), kScanF4},      {KEY_F(5), kScanF5},        {KEY_F(6), kScanF6},
    {KEY_F(7), kScanF7},      {KEY_F(8), kScanF8},        {KEY_F(9), kScanF9},
    {KEY_F(10), kScanF10},    {KEY_F(11), kScanF11},      {KEY_F(12), kScanF12},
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
      return kScanUp;
    case 'B':
      return kScanDown;
    case 'C':
      return kScanRight;
    case 'D':
      return kScanLeft;
    case 'H':
      return kScanHome;
    case 'F':
      return kScanEnd;
    case 'P':
      return kScanF1;
    case 'Q':
      return kScanF2;
    case 'R':
      return kScanF3;
    case 'S':
      return kScanF4;
    case '~':
      break;
    default:
      return 0;
  }
  switch (FirstParameter(parameters)) {
    case 1:
    case 7:
      return kScanHome;
    case 2:
      return kScanInsert;
    case 3:
      return kScanDelete;
    case 4:
    case 8:
      return kScanEnd;
    case 5:
      return kScanPageUp;
    case 6:
      return kScanPageDown;
    case 11:
      return kScanF1;
    case 12:
      return kScanF2;
    case 13:
      return kScanF3;
    case 14:
      return kScanF4;
    case 15:
      return kScanF5;
    case 17:
      return kScanF6;
    case 18:
      return kScanF7;
    case 19:
      return kScanF8;
    case 20:
      return kScanF9;
    case 21:
      return kScanF10;
    case 23:
      return kScanF11;
    case 24:
      return kScanF12;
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
      // Another key within the Esc wait is that key with Alt held, which is how terminals send
      // it. The old keyboard gave Alt with a character no code the game knows: it is ignored
      // (a whole UTF-8 character with it). Alt with a key of ours acts as the key, as Alt with an
      // arrow in ESC [ 1 ; 3 A form already does: ESC ESC [ A is the Up arrow, ESC ESC alone Esc.
      if (code == kEsc) return;
      state_ = State::kGround;
      if (code >= 256) {
        Ground(code, keys);
      } else if (code >= 0xC2 && code <= 0xF4) {
        Ground(code, keys);
        alt_character_ = true;
      }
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
        const bool with_alt = alt_character_;
        alt_character_ = false;
        if (result == Utf8Decoder::Result::kError) return;  // overlong or beyond Unicode
        // A character of more than one byte is never printable ASCII, so only the code page's
        // upper half can come of it.
        const auto byte = TypedCharacterByte(utf8_.CodePoint());
        if (byte && !with_alt) keys.push_back(PcKey{*byte, 0});
        return;
      }
      // A broken character is dropped; the byte that broke it starts afresh.
      utf8_.Reset();
      state_ = State::kGround;
      alt_character_ = false;
      Ground(code, keys);
      return;
  }
}

void TermKeyDecoder::Flush(std::deque<PcKey>& keys) {
  if (state_ == State::kEscape) keys.push_back(PcKey{kEsc, 0});
  utf8_.Reset();
  state_ = State::kGround;
  alt_character_ = false;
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
      scan = static_cast<std::uint8_t>(kScanF1 + (final_byte - 'A'));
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
