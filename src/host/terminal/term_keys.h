// Keys from the terminal: what ncurses hands over (bytes of UTF-8 text and its own key codes) is
// turned into the keys of the old keyboard. Pure: tests and the fuzzer feed it without a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/console_backend.h"
#include "platform/utf8.h"

class TermKeyDecoder {
 public:
  // Called by the terminal console with each result of getch: a byte 0-255 or a curses key code.
  // Appends the keys that are complete; a key may need several calls.
  void Feed(int code, std::deque<PcKey>& keys);
  // Called when no more input came within the Esc wait: a lone Esc becomes the Esc key, and
  // whatever is left of an unfinished sequence or character is dropped.
  void Flush(std::deque<PcKey>& keys);
  // True while an Esc or an unfinished sequence or character waits for more bytes.
  bool Pending() const { return state_ != State::kGround; }

 private:
  // kSkip: the rest of a sequence too long to be a key is passed over up to its last byte.
  enum class State { kGround, kEscape, kSequence, kSkip, kUtf8 };
  void Ground(int code, std::deque<PcKey>& keys);
  void FinishSequence(std::uint8_t final_byte, std::deque<PcKey>& keys);

  State state_ = State::kGround;
  // Escape sequences that ncurses did not know: the introducer ('[' or 'O') and the parameters.
  std::uint8_t introducer_ = 0;
  std::string parameters_;
  // A UTF-8 character in the making.
  Utf8Decoder utf8_;
  // The character in the making came with Alt: it is no key of ours.
  bool alt_character_ = false;
};

// The scan code of the old keyboard for a curses key code; 0 for a key we give no scan code.
std::uint8_t ScanCodeForCursesKey(int code);

// Called once the screen has started: teaches ncurses the keys' plain forms, and the same keys
// held with Shift, Alt or Ctrl, which act as the plain keys.
void DefineTermKeys();
