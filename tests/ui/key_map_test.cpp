// The key vocabulary: the Hebrew key map and the extended keys.
#include <gtest/gtest.h>

#include <vector>

#include "music/music_string.h"
#include "music/tune_player.h"
#include "state/game_state.h"
#include "support/headless.h"
#include "ui/keys.h"

namespace {

TEST(KeyMapTest, LatinKeysBecomeTheHebrewLettersOnTheSameKeys) {
  struct Case {
    std::uint8_t typed, code;
  };
  const Case cases[] = {
      {'T', 0x80},
      {'t', 0x80},
      {'C', 0x81},
      {'V', 0x84},
      {'v', 0x84},
      {'L', 0x8A},
      {'F', 0x8B},
      {'f', 0x8B},
      {'K', 0x8C},
      {'k', 0x8C},
      {';', 0x93},
      {'P', 0x94},
      {'.', 0x95},
      {'M', 0x96},
      {'A', 0x99},
      {',', 0x9A},
      // Outside the map: kept exactly, in their own case.
      {'q', 'q'},
      {'Q', 'Q'},
      {'W', 'W'},
      {'w', 'w'},
      {'7', '7'},
      {13, 13},
      {27, 27},
      {8, 8},
      {' ', ' '},
      {3, 3},
      // Letters from a Hebrew layout arrive as their bytes and pass unchanged.
      {0x80, 0x80},
      {0x8B, 0x8B},
      {0x9A, 0x9A},
      {0xF4, 0xF4},
  };
  for (const Case& c : cases) EXPECT_EQ(MapKeyChar(c.typed), c.code) << int{c.typed};
}

TEST(KeyMapTest, EveryKeyOfTheMapGivesItsOwnLetter) {
  for (int p = 0; kKeyMapKeys[p] != '\0'; ++p) {
    EXPECT_EQ(MapKeyChar(static_cast<std::uint8_t>(kKeyMapKeys[p])), 0x80 + p);
  }
}

TEST(KeyMapTest, ExtendedKeys) {
  struct Case {
    std::uint8_t scan, code;
  };
  const Case cases[] = {
      {kScanUp, KeyUp},
      {kScanDown, KeyDown},
      {kScanLeft, KeyLeft},
      {kScanRight, KeyRight},
      {kScanF1, KeyF1},
      {kScanF2, 249},
      {kScanF3, 250},
      {kScanF4, 248},
      {kScanF5, 247},
      {kScanF6, 246},
      {kScanF7, 245},
      {kScanF9, KeyF9},
      {kScanF8, 0},
      {kScanF10, 0},
      {kScanDelete, 0},
      {kScanHome, 0},
      {kScanPageDown, 0},
      {0x00, 0},
      {0xFF, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtendedKeyCode(c.scan), c.code) << int{c.scan};
}

// WaitKey over a key script: the last key's code, and the sound switch with the tune's muting,
// which follows SoundOn after every key.
TEST(WaitKeyTest, LeavesTheCodeAndSwitchesTheSoundOnF9) {
  struct Key {
    std::uint8_t ch, scan;  // ch 0: an extended key with its scan code
  };
  struct Case {
    const char* name;
    bool sound_before;
    std::vector<Key> keys;
    std::uint8_t last_key;
    bool sound_after;
  };
  const Case cases[] = {
      {"a Latin key of the map", true, {{'v', 0}}, KeyStart, true},
      {"F9 switches the sound off", true, {{0, kScanF9}}, KeyF9, false},
      {"F9 twice switches it back", true, {{0, kScanF9}, {0, kScanF9}}, KeyF9, true},
      {"F9 switches it on", false, {{0, kScanF9}}, KeyF9, true},
      {"any key mutes while the sound is off", false, {{'q', 0}}, 'q', false},
      {"an extended key outside the table", true, {{0, kScanF8}}, 0, true},
      {"a typed 244 is the sound key", true, {{0xF4, 0}}, KeyF9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessScreen screen;
    ResetTunePlayer();
    SoundOn = c.sound_before;
    // The opposite of what must follow, so that each row shows WaitKey setting it.
    if (c.sound_after) {
      PauseTune();
    } else {
      ResumeTune();
    }
    for (const Key& k : c.keys) {
      if (k.ch == 0) {
        screen.console().AddExtendedKey(k.scan);
      } else {
        screen.console().AddKey(k.ch);
      }
    }
    for (std::size_t i = 0; i < c.keys.size(); ++i) WaitKey();
    EXPECT_EQ(LastKey, c.last_key);
    EXPECT_EQ(SoundOn, c.sound_after);
    EXPECT_EQ(TuneState.muted, !c.sound_after);
    EXPECT_TRUE(screen.console().ScriptDone());
  }
  ResetTunePlayer();
}

}  // namespace
