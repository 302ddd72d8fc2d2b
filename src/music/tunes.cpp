#include <array>
#include <string_view>

#include "music/tune_player.h"

namespace {

using namespace std::string_view_literals;

// Tempo 255, staccato, eighths in octave 3; the replay tune ends on a one-tick rest and goes round
// 100 times, the help tune plays once.
constexpr std::array kReplayStrings = {
    "t255 se0 ms l8 o3 _"sv,
    "c e4 g > c3 c4 c3 < c e4 g > c3 c4 c3 <_"sv,
    "c e4 g > c4 c <b4 >c <g4 g e4 c e4 d3 c1 p100 r100_"sv,
};
constexpr std::array kHelpStrings = {
    "t255 se0 ms l8 o3 _"sv,
    "c e4 g > c3 c4 c3 < c e4 g > c3 c4 c3 <_"sv,
    "c e4 g > c4 c <b4 >c <g4 g e4 c e4 d3 c1 ]_"sv,
};

}  // namespace

const Tune ReplayTune{kReplayStrings};
const Tune HelpTune{kHelpStrings};
