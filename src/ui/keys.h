// The key vocabulary of the whole game: every key is one byte in LastKey. Characters keep their
// code, Latin letters and ; , . become the Hebrew letters on the same keys, and the extended keys
// the game uses become 244-255.
#pragma once

#include <cstdint>

#include "platform/console_backend.h"

inline constexpr std::uint8_t KeyEnter = 13;
inline constexpr std::uint8_t KeyEsc = 27;
inline constexpr std::uint8_t KeyUp = 255;
inline constexpr std::uint8_t KeyDown = 254;
inline constexpr std::uint8_t KeyLeft = 253;
inline constexpr std::uint8_t KeyRight = 252;
inline constexpr std::uint8_t KeyF1 = 251;
inline constexpr std::uint8_t KeyF3 = 250;
inline constexpr std::uint8_t KeyF2 = 249;
inline constexpr std::uint8_t KeyF4 = 248;
inline constexpr std::uint8_t KeyF5 = 247;
inline constexpr std::uint8_t KeyF6 = 246;
inline constexpr std::uint8_t KeyF7 = 245;
inline constexpr std::uint8_t KeyF9 = 244;
inline constexpr std::uint8_t KeyStart = 0x84;  // V, or the letter he
inline constexpr std::uint8_t KeyYes = 0x8B;    // F, or the letter kaf
inline constexpr std::uint8_t KeyNo = 0x8C;     // K, or the letter lamed

// The scan codes of the extended keys are the keyboard's own (platform/console_backend.h).

// The Latin keys of the Hebrew layout: the character at position p (1-based) is the key of the
// letter 0x80 + p - 1.
inline constexpr char kKeyMapKeys[] = "TCDSVUZJYHLFKONIBXG;P.MERA,";

// The code in LastKey for an extended key's scan code; 0 for a key the game has no code for.
std::uint8_t ExtendedKeyCode(std::uint8_t scan_code);
// The code in LastKey for an ordinary character: the Hebrew letter of its key, or itself.
std::uint8_t MapKeyChar(std::uint8_t ch);

// Waits for one key, leaves its code in LastKey, turns the sound over on F9, and pauses or resumes
// the tune after every key as SoundOn says.
void WaitKey();
