// What the settings screen and its four pickers share: the selection lines, the line phase, key
// reading with help on F1, the key hint line on row 25 and the start check.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "state/fixed_text.h"
#include "state/game_state.h"

// True while the settings screen waits on a line; the lists clear it while they are open, so the
// start key refused there does not blink the unmade selections.
extern bool BlinkUnset;
// Puts the menus' own state back as before start-up, for runs of the whole program in tests.
void ResetMenus();

// One example sentence per completion type (index 1-9), with the letters that the type hides shown
// as the hidden-letter mark; index 0 stands for no type chosen. Stored in visual order.
extern const FixedText<28> CompletionExamples[kCompletionTypes + 1];

// The rows of the four selection lines: topic, passage, completion type, guesses.
inline constexpr int kTopicRow = 7;
inline constexpr int kPassageRow = 11;
inline constexpr int kCompletionRow = 15;
inline constexpr int kGuessesRow = 19;

// The labels of the selection lines, stored in visual order.
const std::string& TopicLabel();
const std::string& PassageLabel();
const std::string& CompletionLabel();
const std::string& GuessesLabel();
// The values the lines show for the selections now: the titles (the filler when none is chosen),
// the example of the type, the guesses in decimal or "__".
std::string_view TopicValue();
std::string_view PassageValue();
std::string_view CompletionValue();
std::string GuessesValue();

// Reads one key into LastKey. F1 shows the help over a saved screen and waits for a new key, so
// the key that left the help is never seen by the menu.
void ReadMenuKey();
// Which moves the key hint line names: those of a selection line, of a list or of the strip.
enum class HintKind { kLine = 1, kList = 2, kStrip = 3 };
// Row 25 in black on yellow: Esc, the start key (only when all four selections are made now), the
// keys of the kind and F1, with "!" at column 79 when a teacher file is in force. Leaves the
// background black.
void ShowKeyHints(HintKind kind);
// True for the start key once all four selections are made. Refused while BlinkUnset holds, it
// blinks the lines of the unmade selections until the next key arrives (which it leaves waiting).
bool StartRequested(std::uint8_t key);
// The first phase of every picker on its line's row: frames the line and waits for Enter, Esc, an
// up or down arrow or a granted start, then takes the frame away. LastKey holds that key.
void RunLinePhase(int row);
