// The sixteen colours of the colour text screen, by their numbers. All sixteen serve as foreground
// colours, the first eight as background colours too. An attribute byte holds the foreground in
// bits 0-3, the background in bits 4-6 and blink in bit 7.
#pragma once

#include <cstdint>

inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kRed = 4;
inline constexpr int kMagenta = 5;
inline constexpr int kBrown = 6;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightCyan = 11;
inline constexpr int kLightRed = 12;
inline constexpr int kLightMagenta = 13;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// Added to a foreground colour handed to SetForeground, the text blinks.
inline constexpr int kBlink = 16;
// The blink bit of an attribute byte.
inline constexpr std::uint8_t kBlinkBit = 0x80;

// The attribute byte of a foreground and a background colour, not blinking.
constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>(((background & 7) << 4) | (foreground & 15));
}
