// The window's keys: SDL's key presses and typed text as the old keyboard's keys, the same keys a
// terminal gives for the same typing.
#include "host/window/window_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Flattens each decoded key into one int so a whole queue compares with a plain list. A key with a
// character gives that character. One whose ch is 0 gives its scan code with bit 0x100 set, which
// keeps the two kinds apart: the up arrow becomes 0x148, while the letter H stays 0x48.
std::vector<int> Codes(const std::deque<PcKey>& keys) {
  std::vector<int> codes;
  for (const PcKey& key : keys) codes.push_back(key.ch == 0 ? 0x100 | key.scan : key.ch);
  return codes;
}

// Builds the expected value for a key without a character. It must set the same bit as Codes(), or
// no arrow or function key would ever match.
constexpr int Scan(int scan) {
  return 0x100 | scan;
}

TEST(WindowKeys, KeyPressesGiveTheOldKeyboardsKeys) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scancode;
    std::uint16_t modifiers;
    // Expected result in the form Codes() gives; an empty list means the press must add no key at
    // all.
    std::vector<int> codes;
  };
  // Ctrl with a letter gives the letter's place in the alphabet, so A is 1 and C is 3. Pad 8 gives
  // the up arrow's scan code 0x48 while Num Lock is off, and nothing while it is on, since the
  // digit then arrives as typed text.
  const Case cases[] = {
      {"up", SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, {Scan(0x48)}},
      {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, {Scan(0x50)}},
      {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, {Scan(0x4B)}},
      {"right with shift", SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LSHIFT, {Scan(0x4D)}},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, {Scan(0x3B)}},
      {"F9", SDLK_F9, SDL_SCANCODE_F9, KMOD_NONE, {Scan(0x43)}},
      {"F2", SDLK_F2, SDL_SCANCODE_F2, KMOD_NONE, {Scan(0x3C)}},
      {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, {Scan(0x51)}},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, {13}},
      {"Enter of the pad", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, {13}},
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, {27}},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, {8}},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_NONE, {9}},
      {"Ctrl-C is a key", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, {3}},
      // On a Hebrew layout the C key's code is no Latin letter; its place still makes Ctrl-C.
      {"Ctrl-C on a Hebrew layout", 0x05D1, SDL_SCANCODE_C, KMOD_RCTRL, {3}},
      {"Ctrl-A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, {1}},
      {"AltGr is no Ctrl", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_RALT, {}},
      {"a letter comes as text", SDLK_t, SDL_SCANCODE_T, KMOD_NONE, {}},
      {"the pad without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, {Scan(0x48)}},
      {"the pad's middle", SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NONE, {Scan(0x4C)}},
      {"the pad with Num Lock types", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, {}},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<PcKey> keys;
    const WindowKeyAction action = DecodeWindowKey(c.key, c.scancode, c.modifiers, false, keys);
    EXPECT_EQ(Codes(keys), c.codes);
    // The action follows from the expected codes, so a new row needs no column for it.
    EXPECT_EQ(action, c.codes.empty() ? WindowKeyAction::kNone : WindowKeyAction::kKeys);
  }
}

TEST(WindowKeys, FullScreenKeysNeverReachTheGame) {
  struct Case {
    const char* name;
    SDL_Keycode key;
    SDL_Scancode scancode;
    std::uint16_t modifiers;
    bool repeat;
    WindowKeyAction action;
  };
  const Case cases[] = {
      {"F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, false, WindowKeyAction::kToggleFullScreen},
      {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false,
       WindowKeyAction::kToggleFullScreen},
      {"Alt+Enter of the pad", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, false,
       WindowKeyAction::kToggleFullScreen},
      // A held key switches once, not back and forth.
      {"F11 held", SDLK_F11, SDL_SCANCODE_F11, KMOD_NONE, true, WindowKeyAction::kNone},
      {"Alt+Enter held", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true, WindowKeyAction::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<PcKey> keys;
    EXPECT_EQ(DecodeWindowKey(c.key, c.scancode, c.modifiers, c.repeat, keys), c.action);
    // Checked for held keys too: a repeated Alt+Enter does nothing to the window, yet must not
    // slip through as character 13.
    EXPECT_TRUE(keys.empty());
  }
}

TEST(WindowKeys, TypedTextGivesLatinKeysAsThemselvesAndHebrewAsItsBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int> codes;
  };
  // Hebrew letters keep their Unicode order from 0x80 on, final forms included: alef U+05D0 gives
  // 0x80, final kaf U+05DA gives 0x8A and tav U+05EA gives 0x9A. In the malformed rows, both
  // overlong forms would decode to A (0x41), F4 90 80 80 is U+110000, one past the last code
  // point, and ED A0 80 is U+D800. A bad byte is dropped alone, so the z or x after it must
  // survive.
  const Case cases[] = {
      // The game's own map makes T alef, as in the terminal.
      {"Latin letters", "tT", {'t', 'T'}},
      {"punctuation of the Hebrew keys", ",.;", {',', '.', ';'}},
      {"space", " ", {' '}},
      {"alef and tav", "את", {0x80, 0x9A}},
      {"final letters", "ךםןףץ", {0x8A, 0x8D, 0x8F, 0x93, 0x95}},
      {"a sign of the upper half", "£", {0x9C}},
      // A picture of a control byte would be that byte: the heart must not become Ctrl-C.
      {"the heart", "♥", {}},
      {"outside the code page", "é€", {}},
      {"a control character", "\x03", {}},
      {"a cut character", "\xD7", {}},
      {"a broken character, then a letter", "\xD7z", {'z'}},
      {"an overlong letter", "\xC1\x81\xE0\x81\x81", {}},
      {"a stray continuation byte", "\x80x", {'x'}},
      {"outside Unicode", "\xF4\x90\x80\x80", {}},
      {"a surrogate", "\xED\xA0\x80", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<PcKey> keys;
    DecodeWindowText(c.text, keys);
    EXPECT_EQ(Codes(keys), c.codes);
  }
}

}  // namespace
