// Keys in the window: SDL's key presses and typed text turned into the keys of the old keyboard.
// Pure: the tests feed it without a window.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/console_backend.h"

enum class WindowKeyAction {
  kNone,              // the key press gave no key of ours, or its key comes as typed text
  kKeys,              // keys were appended
  kToggleFullScreen,  // F11 or Alt+Enter: the window's own, never the game's
};

// Called by the window console with each key press (repeats included). Arrows, function keys,
// Enter, Esc, Backspace, Tab and Ctrl with a letter come from here; characters come as text.
WindowKeyAction DecodeWindowKey(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t modifiers,
                                bool repeat, std::deque<PcKey>& keys);
// Called with each piece of typed text (UTF-8): printable ASCII passes as itself, so the game's
// own map turns the Latin keys into Hebrew letters as in the terminal; a Hebrew letter or another
// character of the code page's upper half becomes its byte. Anything else is dropped.
void DecodeWindowText(std::string_view utf8, std::deque<PcKey>& keys);
