/*
 * Turns raw keyboard input into the one-byte codes kept in LastKey. WaitKey reads a key, sends it
 * through one of the two mapping functions, and then brings the tune into line with SoundOn.
 */
#include "ui/keys.h"

#include "music/tune_player.h"
#include "platform/crt.h"
#include "state/game_state.h"

std::uint8_t ExtendedKeyCode(std::uint8_t scan_code) {
  switch (scan_code) {
    case kScanUp:
      return KeyUp;
    case kScanDown:
      return KeyDown;
    case kScanLeft:
      return KeyLeft;
    case kScanRight:
      return KeyRight;
    case kScanF1:
      return KeyF1;
    case kScanF2:
      return KeyF2;  // F2 and F3 give 249 and 250, in that order
    case kScanF3:
      return KeyF3;
    case kScanF4:
      return KeyF4;
    case kScanF5:
      return KeyF5;
    case kScanF6:
      return KeyF6;
    case kScanF7:
      return KeyF7;
    case kScanF9:
      return KeyF9;
    default:
      return 0;
  }
}

std::uint8_t MapKeyChar(std::uint8_t ch) {
  const std::uint8_t upper = (ch >= 'a' && ch <= 'z') ? static_cast<std::uint8_t>(ch - 32) : ch;
  // The index gives the code: "v" becomes "V", found at index 4, hence 0x84, which is KeyStart.
  for (int p = 0; kKeyMapKeys[p] != '\0'; ++p) {
    if (static_cast<std::uint8_t>(kKeyMapKeys[p]) == upper) {
      return static_cast<std::uint8_t>(0x80 + p);
    }
  }
  return ch;
}

void WaitKey() {
  while (!KeyAvailable()) {
  }
  const std::uint8_t c = ReadKeyChar();
  LastKey = c;
  // An extended key arrives as a zero followed by its scan code; a zero with nothing behind it is
  // mapped as an ordinary character and stays 0.
  if (c == 0 && KeyAvailable()) {
    LastKey = ExtendedKeyCode(ReadKeyChar());
  } else {
    LastKey = MapKeyChar(c);
  }
  if (LastKey == KeyF9) SoundOn = !SoundOn;
  if (!SoundOn) {
    PauseTune();
  } else {
    ResumeTune();
  }
}
