// Any byte stream from the terminal: the key decoder turns it into keys of the old keyboard and
// never hands out a key that the game could not have received.
#include <curses.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "host/terminal/term_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TermKeyDecoder decoder;
  std::deque<PcKey> keys;
  for (std::size_t i = 0; i < size; ++i) {
    // 0xFF 0xFF marks the end of a burst (the Esc wait ran out); 0xFF and a byte stand for a
    // curses key code; any other byte is a byte of input.
    if (data[i] == 0xFF && i + 1 < size) {
      ++i;
      if (data[i] == 0xFF) {
        decoder.Flush(keys);
      } else {
        decoder.Feed(KEY_MIN + data[i], keys);
      }
      continue;
    }
    decoder.Feed(data[i], keys);
  }
  decoder.Flush(keys);
  if (decoder.Pending()) std::abort();
  for (const PcKey& key : keys) {
    if (key.ch == 0 && key.scan == 0) std::abort();  // an extended key always has a scan code
  }
  return 0;
}
