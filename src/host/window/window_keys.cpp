#include "host/window/window_keys.h"

#include "platform/cp862.h"
#include "platform/utf8.h"

namespace {

struct KeyScan {
  SDL_Keycode key;
  std::uint8_t scan;
};

// The extended keys of the old keyboard, by SDL key code. F11 is the window's; F12 keeps its
// scan code, which the game ignores.
constexpr KeyScan kExtended[] = {
    {SDLK_UP, 0x48},     {SDLK_DOWN, 0x50},   {SDLK_LEFT, 0x4B},   {SDLK_RIGHT, 0x4D},
    {SDLK_HOME, 0x47},   {SDLK_END, 0x4F},    {SDLK_PAGEUP, 0x49}, {SDLK_PAGEDOWN, 0x51},
    {SDLK_INSERT, 0x52}, {SDLK_DELETE, 0x53}, {SDLK_F1, 0x3B},     {SDLK_F2, 0x3C},
    {SDLK_F3, 0x3D},     {SDLK_F4, 0x3E},     {SDLK_F5, 0x3F},     {SDLK_F6, 0x40},
    {SDLK_F7, 0x41},     {SDLK_F8, 0x42},     {SDLK_F9, 0x43},     {SDLK_F10, 0x44},
    {SDLK_F12, 0x86},
};

// The numeric pad with Num Lock off; with it on, its digits come as text.
constexpr KeyScan kPad[] = {
    {SDLK_KP_8, 0x48}, {SDLK_KP_2, 0x50},      {SDLK_KP_4, 0x4B}, {SDLK_KP_6, 0x4D},
    {SDLK_KP_7, 0x47}, {SDLK_KP_1, 0x4F},      {SDLK_KP_9, 0x49}, {SDLK_KP_3, 0x51},
    {SDLK_KP_0, 0x52}, {SDLK_KP_PERIOD, 0x53}, {SDLK_KP_5, 0x4C},
};

bool IsEnter(SDL_Keycode key) {
  return key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2;
}

WindowKeyAction Push(std::deque<PcKey>& keys, PcKey key) {
  keys.push_back(key);
  return WindowKeyAction::kKeys;
}

}  // namespace

WindowKeyAction DecodeWindowKey(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t modifiers,
                                bool repeat, std::deque<PcKey>& keys) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  if (key == SDLK_F11 || (alt && IsEnter(key))) {
    return repeat ? WindowKeyAction::kNone : WindowKeyAction::kToggleFullScreen;
  }
  if (IsEnter(key)) return Push(keys, PcKey{13, 0});
  if (key == SDLK_ESCAPE) return Push(keys, PcKey{27, 0});
  if (key == SDLK_BACKSPACE) return Push(keys, PcKey{8, 0});
  if (key == SDLK_TAB) return Push(keys, PcKey{9, 0});
  for (const KeyScan& entry : kExtended) {
    if (entry.key == key) return Push(keys, PcKey{0, entry.scan});
  }
  if ((modifiers & KMOD_NUM) == 0) {
    for (const KeyScan& entry : kPad) {
      if (entry.key == key) return Push(keys, PcKey{0, entry.scan});
    }
  }
  // Ctrl and a letter gives its control byte, Ctrl-C 3, as a terminal sends it: by the key's place
  // on the keyboard, so that it works on a Hebrew layout too. With Alt as well it is AltGr, which
  // types text instead.
  if (ctrl && !alt && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return Push(keys, PcKey{static_cast<std::uint8_t>(scancode - SDL_SCANCODE_A + 1), 0});
  }
  return WindowKeyAction::kNone;
}

void DecodeWindowText(std::string_view utf8, std::deque<PcKey>& keys) {
  Utf8Decoder decoder;
  for (char c : utf8) {
    const auto byte = static_cast<std::uint8_t>(c);
    const bool began = decoder.Pending();
    Utf8Decoder::Result result = decoder.Feed(byte);
    // The byte that broke a character begins the next one; a byte that is no start is dropped.
    if (result == Utf8Decoder::Result::kError && began) result = decoder.Feed(byte);
    if (result != Utf8Decoder::Result::kDone) continue;
    if (const auto typed = TypedCharacterByte(decoder.CodePoint()))
      keys.push_back(PcKey{*typed, 0});
  }
}
