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
    {SDLK_UP, kScanUp},         {SDLK_DOWN, kScanDown},
    {SDLK_LEFT, kScanLeft},     {SDLK_RIGHT, kScanRight},
    {SDLK_HOME, kScanHome},     {SDLK_END, kScanEnd},
    {SDLK_PAGEUP, kScanPageUp}, {SDLK_PAGEDOWN, kScanPageDown},
    {SDLK_INSERT, kScanInsert}, {SDLK_DELETE, kScanDelete},
    {SDLK_F1, kScanF1},         {SDLK_F2, kScanF2},
    {SDLK_F3, kScanF3},         {SDLK_F4, kScanF4},
    {SDLK_F5, kScanF5},         {SDLK_F6, kScanF6},
    {SDLK_F7, kScanF7},         {SDLK_F8, kScanF8},
    {SDLK_F9, kScanF9},         {SDLK_F10, kScanF10},
    {SDLK_F12, kScanF12},
};

// The numeric pad with Num Lock off; with it on, its digits come as text.
constexpr KeyScan kPad[] = {
    {SDLK_KP_8, kScanUp},          {SDLK_KP_2, kScanDown},     {SDLK_KP_4, kScanLeft},
    {SDLK_KP_6, kScanRight},       {SDLK_KP_7, kScanHome},     {SDLK_KP_1, kScanEnd},
    {SDLK_KP_9, kScanPageUp},      {SDLK_KP_3, kScanPageDown}, {SDLK_KP_0, kScanInsert},
    {SDLK_KP_PERIOD, kScanDelete}, {SDLK_KP_5, kScanKeypad5},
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
