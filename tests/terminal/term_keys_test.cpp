/*
 * Feeds key codes and raw bytes to a TermKeyDecoder and compares the keys it queues with tables of
 * expected pairs. Most tables run through Check, which gives each row a new decoder by way of
 * Decode, so an unfinished sequence in one row cannot reach the next. The Esc table drives the
 * decoder itself, because it also checks whether input is still held back. Flush stands in for the
 * end of the wait after Esc, so no test depends on real time.
 */
#include "host/terminal/term_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The two compared fields of a PcKey. In the tables a key with a character has scan 0, and a key
// without one has ch 0 and its scan code, so up is {0, 0x48} and Enter is {13, 0}.
struct Key {
  int ch;
  int scan;
  bool operator==(const Key&) const = default;
};

// Codes go in one at a time and the queue is read only at the end, so the result shows the order
// of the keys but not which code produced each. With flush false, a sequence still open at the end
// adds nothing.
std::vector<Key> Decode(const std::vector<int>& input, bool flush) {
  TermKeyDecoder decoder;
  std::deque<PcKey> keys;
  for (int code : input) decoder.Feed(code, keys);
  if (flush) decoder.Flush(keys);
  std::vector<Key> out;
  for (const PcKey& key : keys) out.push_back(Key{key.ch, key.scan});
  return out;
}

std::vector<int> Bytes(std::string_view text) {
  std::vector<int> out;
  // Where char is signed, 0xD7 would become -41, and 0xFF would become -1, which is curses' ERR
  // for no input. The cast keeps each byte in 0 to 255.
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

std::string Describe(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) out += "{" + std::to_string(k.ch) + "," + std::to_string(k.scan) + "}";
  return out;
}

struct Case {
  const char* name;
  std::vector<int> input;
  std::vector<Key> expected;
};

void Check(const std::vector<Case>& cases, bool flush) {
  for (const Case& c : cases) {
    const auto got = Decode(c.input, flush);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
    // which row failed.
    EXPECT_EQ(got, c.expected) << c.name << ": got " << Describe(got);
  }
}

// Curses has already recognised these keys, so each must come out without a flush. Resize and
// mouse codes, ERR and a code above KEY_MAX must leave the queue empty.
TEST(TermKeys, CursesKeyCodesBecomeScanCodes) {
  Check({{"up", {KEY_UP}, {{0, 0x48}}},
         {"down", {KEY_DOWN}, {{0, 0x50}}},
         {"left", {KEY_LEFT}, {{0, 0x4B}}},
         {"right", {KEY_RIGHT}, {{0, 0x4D}}},
         {"F1", {KEY_F(1)}, {{0, 0x3B}}},
         {"F2", {KEY_F(2)}, {{0, 0x3C}}},
         {"F3", {KEY_F(3)}, {{0, 0x3D}}},
         {"F8", {KEY_F(8)}, {{0, 0x42}}},
         {"F9", {KEY_F(9)}, {{0, 0x43}}},
         {"F10", {KEY_F(10)}, {{0, 0x44}}},
         {"home", {KEY_HOME}, {{0, 0x47}}},
         {"end", {KEY_END}, {{0, 0x4F}}},
         {"page up", {KEY_PPAGE}, {{0, 0x49}}},
         {"page down", {KEY_NPAGE}, {{0, 0x51}}},
         {"insert", {KEY_IC}, {{0, 0x52}}},
         {"delete", {KEY_DC}, {{0, 0x53}}},
         {"keypad enter", {KEY_ENTER}, {{13, 0}}},
         {"backspace key", {KEY_BACKSPACE}, {{8, 0}}},
         {"resize is no key", {KEY_RESIZE}, {}},
         {"mouse is no key", {KEY_MOUSE}, {}},
         {"unknown defined key", {KEY_MAX + 5}, {}},
         {"no input", {ERR}, {}}},
        false);
}

// The flush at the end must add nothing after a complete sequence. A modifier parameter is
// ignored: in "1;2A" the final A alone gives the up arrow, and "15;5~" gives the same F5 as "15~".
// An unknown sequence is swallowed whole, so its letters never appear as typed text, and an
// overlong one is swallowed up to its final A, leaving the x after it as a key.
TEST(TermKeys, PlainSequencesThatCursesPassesThrough) {
  Check({{"CSI A", Bytes("\x1b[A"), {{0, 0x48}}},
         {"CSI B", Bytes("\x1b[B"), {{0, 0x50}}},
         {"CSI C", Bytes("\x1b[C"), {{0, 0x4D}}},
         {"CSI D", Bytes("\x1b[D"), {{0, 0x4B}}},
         {"SS3 A", Bytes("\x1bOA"), {{0, 0x48}}},
         {"SS3 P is F1", Bytes("\x1bOP"), {{0, 0x3B}}},
         {"SS3 S is F4", Bytes("\x1bOS"), {{0, 0x3E}}},
         {"CSI H home", Bytes("\x1b[H"), {{0, 0x47}}},
         {"CSI F end", Bytes("\x1b[F"), {{0, 0x4F}}},
         {"CSI 1~ home", Bytes("\x1b[1~"), {{0, 0x47}}},
         {"CSI 2~ insert", Bytes("\x1b[2~"), {{0, 0x52}}},
         {"CSI 3~ delete", Bytes("\x1b[3~"), {{0, 0x53}}},
         {"CSI 4~ end", Bytes("\x1b[4~"), {{0, 0x4F}}},
         {"CSI 5~ page up", Bytes("\x1b[5~"), {{0, 0x49}}},
         {"CSI 6~ page down", Bytes("\x1b[6~"), {{0, 0x51}}},
         {"CSI 11~ F1", Bytes("\x1b[11~"), {{0, 0x3B}}},
         {"CSI 15~ F5", Bytes("\x1b[15~"), {{0, 0x3F}}},
         {"CSI 17~ F6", Bytes("\x1b[17~"), {{0, 0x40}}},
         {"CSI 20~ F9", Bytes("\x1b[20~"), {{0, 0x43}}},
         {"CSI 21~ F10", Bytes("\x1b[21~"), {{0, 0x44}}},
         {"linux console F1", Bytes("\x1b[[A"), {{0, 0x3B}}},
         {"linux console F5", Bytes("\x1b[[E"), {{0, 0x3F}}},
         {"shift up keeps the arrow", Bytes("\x1b[1;2A"), {{0, 0x48}}},
         {"ctrl F5 keeps F5", Bytes("\x1b[15;5~"), {{0, 0x3F}}},
         {"keypad enter", Bytes("\x1bOM"), {{13, 0}}},
         {"unknown final dropped", Bytes("\x1b[Z"), {}},
         {"unknown number dropped", Bytes("\x1b[99~"), {}},
         {"two arrows in a row", Bytes("\x1b[A\x1b[B"), {{0, 0x48}, {0, 0x50}}},
         {"endless sequence dropped, next key kept",
          Bytes("\x1b[1111111111111111111111111111Ax"),
          {{'x', 0}}}},
        true);
}

// Covers the ambiguity of byte 27, which is either a key or the start of something longer. Alone
// it stays pending until the flush turns it into {27, 0}.
TEST(TermKeys, EscAloneAndEscFollowedByKeys) {
  struct EscCase {
    const char* name;
    std::vector<int> input;
    bool flush;
    std::vector<Key> expected;
    bool pending;
  };
  // Alt with a character yields no key, and the whole character is consumed. In the row with two
  // Hebrew letters the first pair of bytes is dropped and the second gives 0x99. A control byte
  // inside a sequence ends it and still counts as a key, so "\x1b[1\r" gives Enter.
  const std::vector<EscCase> cases = {
      {"bare Esc waits for the timeout", {27}, false, {}, true},
      {"bare Esc after the timeout", {27}, true, {{27, 0}}, false},
      // Esc and another key within the Esc wait is Alt with that key.
      {"Alt and a letter", {27, 'x'}, false, {}, false},
      {"Alt and a digit, then a letter", {27, '1', 'v'}, false, {{'v', 0}}, false},
      {"Alt and Backspace", {27, 127}, false, {}, false},
      {"Alt and Enter", {27, 13}, false, {}, false},
      {"Alt and a Hebrew letter", Bytes("\x1b\xd7\xa9"), false, {}, false},
      {"Alt and a Hebrew letter, then one alone",
       Bytes("\x1b\xd7\xa9\xd7\xa9"),
       false,
       {{0x99, 0}},
       false},
      {"Alt and a curses key is the key", {27, KEY_UP}, false, {{0, kScanUp}}, false},
      {"Alt and an arrow, Esc-prefixed", Bytes("\x1b\x1b[A"), false, {{0, kScanUp}}, false},
      {"Alt and Esc is Esc", {27, 27}, true, {{27, 0}}, false},
      {"half a sequence is dropped", Bytes("\x1b[1"), true, {}, false},
      {"sequence broken by a control byte", Bytes("\x1b[1\r"), false, {{13, 0}}, false},
  };
  for (const EscCase& c : cases) {
    TermKeyDecoder decoder;
    std::deque<PcKey> keys;
    for (int code : c.input) decoder.Feed(code, keys);
    if (c.flush) decoder.Flush(keys);
    std::vector<Key> got;
    for (const PcKey& key : keys) got.push_back(Key{key.ch, key.scan});
    EXPECT_EQ(got, c.expected) << c.name << ": got " << Describe(got);
    // Pending is read after the optional flush, so the expected value describes the state the
    // whole row leaves behind.
    EXPECT_EQ(decoder.Pending(), c.pending) << c.name;
  }
}

// Hebrew letters map to 0x80 plus their distance from alef: final kaf is ten places on and gives
// 0x8A, tav is 26 on and gives 0x9A. A character outside the code page or a malformed one is
// dropped, but the valid byte after it is kept, as with 0xD7 followed by 'd'. The last row encodes
// 0x110000, one past the highest Unicode code point. The flush shows that no broken character is
// left waiting to appear later.
TEST(TermKeys, BytesAndTypedText) {
  Check({{"ascii as itself", Bytes("aZ9 ;"), {{'a', 0}, {'Z', 0}, {'9', 0}, {' ', 0}, {';', 0}}},
         {"ctrl-c is 3", {3}, {{3, 0}}},
         {"enter", {13}, {{13, 0}}},
         {"line feed counts as enter", {10}, {{13, 0}}},
         {"delete byte is backspace", {127}, {{8, 0}}},
         {"backspace byte", {8}, {{8, 0}}},
         {"tab", {9}, {{9, 0}}},
         {"zero byte dropped", {0}, {}},
         {"alef", Bytes("א"), {{0x80, 0}}},
         {"final kaf", Bytes("ך"), {{0x8A, 0}}},
         {"kaf", Bytes("כ"), {{0x8B, 0}}},
         {"tav", Bytes("ת"), {{0x9A, 0}}},
         {"a Hebrew word", Bytes("שלום"), {{0x99, 0}, {0x8C, 0}, {0x85, 0}, {0x8D, 0}}},
         {"n with tilde is in the code page", Bytes("ñ"), {{0xA4, 0}}},
         {"box drawing is in the code page", Bytes("═"), {{0xCD, 0}}},
         {"heart glyph is not ctrl-c", Bytes("♥"), {}},
         {"euro sign is missing", Bytes("€"), {}},
         {"emoji is missing", Bytes("😀x"), {{'x', 0}}},
         {"Hebrew point is missing", Bytes("\xd6\xb8"), {}},
         {"stray continuation byte", {0x85, 'a'}, {{'a', 0}}},
         {"lone high byte", {0xFF, 'b'}, {{'b', 0}}},
         {"overlong slash", {0xC0, 0xAF, 'c'}, {{'c', 0}}},
         {"overlong three bytes", {0xE0, 0x80, 0xAF}, {}},
         {"broken character then a letter", {0xD7, 'd'}, {{'d', 0}}},
         {"past the last code point", {0xF4, 0x90, 0x80, 0x80}, {}}},
        true);
}

}  // namespace
