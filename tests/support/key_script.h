// Key scripts written in the game's own key codes, the ones WaitKey leaves in LastKey (KeyUp,
// KeyF1, KeyEnter, 't', ...): an arrow or function key goes in as the extended key the keyboard
// sends for it, every other code as one plain key. Tests of the keyboard itself (scan codes the
// game has no code for, bytes of a terminal) write to the console directly.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "host/headless/headless_console.h"

void AddGameKey(HeadlessConsole& console, std::uint8_t key);
void AddGameKeys(HeadlessConsole& console, std::span<const std::uint8_t> keys);
void AddGameKeys(HeadlessConsole& console, std::initializer_list<std::uint8_t> keys);
