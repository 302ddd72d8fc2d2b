// Any text as a tune: read and timed for a bounded number of ticks, it never reads outside its
// strings, never sounds a note outside the pitch table, and the timer is given back when it ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "music/music_string.h"
#include "music/tune_player.h"
#include "platform/pc_timer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Lines of the input are the tune's strings (each at most 80 characters is read).
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> strings;
  std::size_t start = 0;
  while (start <= text.size() && strings.size() < 16) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view piece = text.substr(start, stop - start);
    if (piece.size() > kTuneStringMax) piece = piece.substr(0, kTuneStringMax);
    strings.push_back(piece);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  ResetTunePlayer();
  UseManualTimer();
  if (size > 0 && data[0] % 3 == 0) PauseTune();
  PlayTune(Tune{strings}, 1);
  RunTimerTicks(3000);
  if (TuneState.current_note < 0 || TuneState.current_note > kHighestNote) std::abort();
  StopTune();
  if (TuneState.playing || TimerChannel0Divisor() != 0) std::abort();
  return 0;
}
