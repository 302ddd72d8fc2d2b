#include "host/window/window_keys.h"

#include "platform/cp862.h"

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
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    std::size_t length = 1;
    char32_t code_point = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code_point = lead & 0x07U;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code_point = lead & 0x0FU;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code_point = lead & 0x1FU;
    } else if (lead >= 0x80) {
      ++i;  // a stray continuation byte or no lead byte of UTF-8
      continue;
    }
    bool whole = i + length <= utf8.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) {
        whole = false;
        length = k;  // the byte that broke the character starts afresh
        break;
      }
      code_point = (code_point << 6) | (next & 0x3FU);
    }
    i += length;
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (!whole || code_point < kLeast[length] || code_point > 0x10FFFF) continue;
    if (code_point >= 0x20 && code_point < 0x7F) {
      keys.push_back(PcKey{static_cast<std::uint8_t>(code_point), 0});
      continue;
    }
    // Only the upper half of the code page: a typed "♥" must not become Ctrl-C.
    const auto byte = Cp862FromUnicode(code_point);
    if (byte && *byte >= 0x80) keys.push_back(PcKey{*byte, 0});
  }
}
