// The video card: cells drawn as the old card drew them (glyph, palette, 40-column doubling,
// blinking, the cursor block), the rows it reports as changed, and the character generator made
// from Unifont.
#include "platform/video_card.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <string>

#include "platform/cp862.h"

namespace {

// The palette as the text modes define it, written out independently of the card's table.
constexpr std::uint32_t kBlack = 0x000000, kBlue = 0x0000AA, kGreen = 0x00AA00, kCyan = 0x00AAAA,
                        kRed = 0xAA0000, kMagenta = 0xAA00AA, kBrown = 0xAA5500,
                        kLightGrey = 0xAAAAAA, kDarkGrey = 0x555555, kYellow = 0xFFFF55,
                        kWhite = 0xFFFFFF;

struct Screen {
  std::array<std::uint8_t, 4000> cells{};
  int columns = 80;
  int cursor_column = 1, cursor_row = 1;
  bool cursor_visible = false;

  Screen() {
    for (std::size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = ' ';
      cells[i + 1] = 0x07;
    }
  }
  void Put(int column, int row, std::uint8_t ch, std::uint8_t attribute) {
    const auto at = static_cast<std::size_t>(2 * ((row - 1) * columns + column - 1));
    cells[at] = ch;
    cells[at + 1] = attribute;
  }
  ScreenView View() const {
    return ScreenView{cells.data(), columns, 25, cursor_column, cursor_row, cursor_visible};
  }
};

std::uint32_t PixelAt(const VideoCard& card, int x, int y) {
  return card.Pixels()[y * kVideoWidth + x];
}

// Checks the 16 lines of a cell against a glyph: set bits in ink, clear bits in paper; each bit
// `stretch` pixels wide.
void ExpectCell(const VideoCard& card, int left, int top, const std::uint8_t* glyph,
                std::uint32_t ink, std::uint32_t paper, int stretch) {
  for (int line = 0; line < kGlyphHeight; ++line) {
    for (int x = 0; x < 8 * stretch; ++x) {
      const bool set = (glyph[line] & (0x80 >> (x / stretch))) != 0;
      ASSERT_EQ(PixelAt(card, left + x, top + line), RgbaPixel(set ? ink : paper))
          << "pixel " << x << "," << line << " of the cell at " << left << "," << top;
    }
  }
}

constexpr BlinkPhase kShown{true, true};
constexpr BlinkPhase kTextDark{false, true};
constexpr BlinkPhase kCursorDark{true, false};

TEST(VideoCard, PixelsAreLaidOutAsRedGreenBlueAlphaBytes) {
  const std::uint32_t pixel = RgbaPixel(0x1234AB);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&pixel);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[1], 0x34);
  EXPECT_EQ(bytes[2], 0xAB);
  EXPECT_EQ(bytes[3], 0xFF);
}

TEST(VideoCard, CellsShowTheirGlyphInTheirColours) {
  struct Case {
    const char* name;
    int column, row;
    std::uint8_t ch, attribute;
    std::uint32_t ink, paper;
  };
  const Case cases[] = {
      {"light grey on black", 1, 1, 'A', 0x07, kLightGrey, kBlack},
      {"yellow on blue, last column", 80, 1, 0x80, 0x1E, kYellow, kBlue},
      {"white on red, last row", 1, 25, 0xC9, 0x4F, kWhite, kRed},
      {"dark grey on cyan", 37, 12, 0x16, 0x38, kDarkGrey, kCyan},
      {"brown on green", 52, 20, 0x9A, 0x26, kBrown, kGreen},
      // Bits 4-6 are the whole background: bit 7 is blink, never a bright background.
      {"bright nibble on magenta, blink bit clear", 10, 5, 0xB3, 0x5A, 0x55FF55, kMagenta},
  };
  Screen screen;
  for (const Case& c : cases) screen.Put(c.column, c.row, c.ch, c.attribute);
  VideoCard card;
  card.Render(screen.View(), kShown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectCell(card, (c.column - 1) * 8, (c.row - 1) * 16, kCharacterGenerator[c.ch], c.ink,
               c.paper, 1);
  }
  // An untouched cell is a blank in light grey on black.
  ExpectCell(card, 8, 0, kCharacterGenerator[' '], kLightGrey, kBlack, 1);
}

TEST(VideoCard, FortyColumnsDoubleEveryGlyphInWidth) {
  Screen screen;
  screen.columns = 40;
  screen.Put(1, 1, 'W', 0x1F);
  screen.Put(40, 25, 0x99, 0x70);  // tav, black on light grey, the screen's last cell
  screen.Put(21, 13, 0xCD, 0x0E);
  VideoCard card;
  card.Render(screen.View(), kShown);
  ExpectCell(card, 0, 0, kCharacterGenerator['W'], kWhite, kBlue, 2);
  ExpectCell(card, 624, 384, kCharacterGenerator[0x99], kBlack, kLightGrey, 2);
  ExpectCell(card, 320, 192, kCharacterGenerator[0xCD], kYellow, kBlack, 2);
}

TEST(VideoCard, BlinkingCellsLoseTheirForegroundInTheDarkHalf) {
  Screen screen;
  screen.Put(5, 3, 0x8B, 0x8E);  // kaf, yellow on black, blinking
  screen.Put(6, 3, 0x8B, 0x0E);  // the same without blink
  screen.Put(7, 3, 0xDB, 0xC1);  // full block, blue on red, blinking
  VideoCard card;
  card.Render(screen.View(), kShown);
  ExpectCell(card, 32, 32, kCharacterGenerator[0x8B], kYellow, kBlack, 1);
  ExpectCell(card, 48, 32, kCharacterGenerator[0xDB], kBlue, kRed, 1);

  EXPECT_EQ(card.Render(screen.View(), kTextDark), 1U << 2);
  const std::uint8_t blank[kGlyphHeight] = {};
  ExpectCell(card, 32, 32, blank, kYellow, kBlack, 1);
  ExpectCell(card, 40, 32, kCharacterGenerator[0x8B], kYellow, kBlack, 1);
  ExpectCell(card, 48, 32, blank, kBlue, kRed, 1);

  card.Render(screen.View(), kShown);
  ExpectCell(card, 32, 32, kCharacterGenerator[0x8B], kYellow, kBlack, 1);
}

TEST(VideoCard, TheCursorIsABlinkingFullBlockInTheCellsInk) {
  Screen screen;
  screen.Put(30, 10, 0x85, 0x1A);  // vav, light green on blue
  screen.cursor_column = 30;
  screen.cursor_row = 10;
  screen.cursor_visible = true;
  const std::uint8_t block[kGlyphHeight] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  VideoCard card;
  card.Render(screen.View(), kShown);
  ExpectCell(card, 29 * 8, 9 * 16, block, 0x55FF55, kBlue, 1);
  card.Render(screen.View(), kCursorDark);
  ExpectCell(card, 29 * 8, 9 * 16, kCharacterGenerator[0x85], 0x55FF55, kBlue, 1);
  screen.cursor_visible = false;
  card.Render(screen.View(), kShown);
  ExpectCell(card, 29 * 8, 9 * 16, kCharacterGenerator[0x85], 0x55FF55, kBlue, 1);

  // In 40 columns the block is as wide as the doubled cell; the dark half of a blinking cell's
  // text does not hide it.
  screen.columns = 40;
  screen.Put(40, 1, 'x', 0x8C);
  screen.cursor_column = 40;
  screen.cursor_row = 1;
  screen.cursor_visible = true;
  card.Render(screen.View(), kTextDark);
  ExpectCell(card, 624, 0, block, 0xFF5555, kBlack, 2);
}

TEST(VideoCard, ReportsOnlyTheRowsThatLookDifferent) {
  Screen screen;
  VideoCard card;
  EXPECT_EQ(card.Render(screen.View(), kShown), kAllVideoRows);
  EXPECT_EQ(card.Render(screen.View(), kShown), 0U);
  EXPECT_EQ(card.Render(screen.View(), kTextDark), 0U) << "nothing blinks";

  screen.Put(80, 5, 'x', 0x07);
  EXPECT_EQ(card.Render(screen.View(), kShown), 1U << 4);
  screen.Put(1, 7, 'y', 0x87);
  EXPECT_EQ(card.Render(screen.View(), kShown), 1U << 6);
  EXPECT_EQ(card.Render(screen.View(), kTextDark), 1U << 6) << "the blinking row only";

  screen.cursor_visible = true;
  screen.cursor_row = 3;
  EXPECT_EQ(card.Render(screen.View(), kTextDark), 1U << 2);
  screen.cursor_row = 10;
  EXPECT_EQ(card.Render(screen.View(), kTextDark), (1U << 2) | (1U << 9));
  EXPECT_EQ(card.Render(screen.View(), kCursorDark), (1U << 9) | (1U << 6));
  screen.cursor_row = 11;
  EXPECT_EQ(card.Render(screen.View(), kCursorDark), 0U) << "a hidden block moved unseen";

  screen.columns = 40;
  EXPECT_EQ(card.Render(screen.View(), kCursorDark), kAllVideoRows);
  card.Invalidate();
  EXPECT_EQ(card.Render(screen.View(), kCursorDark), kAllVideoRows);

  // However the rows were reported, the picture is the one drawn from nothing.
  VideoCard fresh;
  fresh.Render(screen.View(), kCursorDark);
  for (int i = 0; i < kVideoWidth * kVideoHeight; ++i) {
    ASSERT_EQ(card.Pixels()[i], fresh.Pixels()[i]) << "pixel " << i;
  }
}

// A card that starts with the blank screen taken as shown draws nothing for it, and its picture is
// the blank screen drawn; the first thing that differs is drawn as on any card.
TEST(VideoCard, StartingBlankShownDrawsOnlyWhatDiffersFromABlankScreen) {
  Screen screen;
  VideoCard drawn;
  drawn.Render(screen.View(), kShown);
  VideoCard card(VideoCard::Start::kBlankShown);
  for (int i = 0; i < kVideoWidth * kVideoHeight; ++i) {
    ASSERT_EQ(card.Pixels()[i], drawn.Pixels()[i]) << "pixel " << i << " before any Render";
  }
  EXPECT_EQ(card.Render(screen.View(), kShown), 0U);

  screen.Put(3, 2, 'x', 0x1E);
  screen.cursor_visible = true;
  screen.cursor_row = 9;
  EXPECT_EQ(card.Render(screen.View(), kShown), (1U << 1) | (1U << 8));
  drawn.Render(screen.View(), kShown);
  for (int i = 0; i < kVideoWidth * kVideoHeight; ++i) {
    ASSERT_EQ(card.Pixels()[i], drawn.Pixels()[i]) << "pixel " << i;
  }

  // Forty columns are not the blank screen it took as shown.
  VideoCard wide(VideoCard::Start::kBlankShown);
  screen.columns = 40;
  EXPECT_EQ(wide.Render(screen.View(), kShown), kAllVideoRows);
}

TEST(VideoCard, BlinkPhasesFollowTheClock) {
  struct Case {
    long long ms;
    BlinkPhase phase;
    int until_change;
  };
  const Case cases[] = {
      {0, {true, true}, 125},    {124, {true, true}, 1},           {125, {true, false}, 125},
      {250, {false, true}, 125}, {375, {false, false}, 125},       {499, {false, false}, 1},
      {500, {true, true}, 125},  {10'000'130, {true, false}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(BlinkPhaseAt(c.ms), c.phase);
    EXPECT_EQ(MsUntilBlinkChange(c.ms), c.until_change);
  }
  Screen screen;
  EXPECT_FALSE(ViewBlinks(screen.View()));
  screen.Put(80, 25, ' ', 0x80);
  EXPECT_TRUE(ViewBlinks(screen.View()));
  screen.Put(80, 25, ' ', 0x07);
  screen.cursor_visible = true;
  EXPECT_TRUE(ViewBlinks(screen.View()));
}

// The glyphs of a Unifont .hex file, by code point.
std::map<char32_t, std::string> ReadUnifont() {
  std::map<char32_t, std::string> glyphs;
  std::ifstream in(ZIMRONA_UNIFONT_HEX);
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    glyphs[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] =
        line.substr(colon + 1);
  }
  return glyphs;
}

std::string GeneratedHex(std::uint8_t byte) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t row : kCharacterGenerator[byte]) {
    hex += kDigits[row >> 4];
    hex += kDigits[row & 15];
  }
  return hex;
}

TEST(CharacterGenerator, HoldsUnifontsGlyphsOfTheCodePage) {
  const auto unifont = ReadUnifont();
  ASSERT_GT(unifont.size(), 50'000U) << "cannot read " << ZIMRONA_UNIFONT_HEX;
  struct Range {
    const char* name;
    unsigned first, last;
  };
  const Range ranges[] = {{"Hebrew letters", 0x80, 0x9A},   {"box lines", 0xB3, 0xDA},
                          {"blocks", 0xDB, 0xDF},           {"the hidden-letter mark", 0x16, 0x16},
                          {"digits and Latin", 0x21, 0x7E}, {"control-byte pictures", 0x01, 0x1F}};
  for (const Range& range : ranges) {
    for (unsigned b = range.first; b <= range.last; ++b) {
      const char32_t code = Cp862Glyph(static_cast<std::uint8_t>(b));
      const auto found = unifont.find(code);
      ASSERT_NE(found, unifont.end()) << range.name << " " << b;
      EXPECT_EQ(GeneratedHex(static_cast<std::uint8_t>(b)), found->second)
          << range.name << ": byte " << b;
    }
  }
  // The letters the game lives on, spelled out: alef and the mark it hides letters behind.
  EXPECT_EQ(GeneratedHex(0x80), "0000000000424222122C484442420000");
  EXPECT_EQ(GeneratedHex(0x16), "0000000000007F7F7F7F000000000000");
  // Box lines reach the cell's edges, so frames join up: the double horizontal spans all 8 columns
  // and the double vertical all 16 lines.
  for (std::uint8_t row : kCharacterGenerator[0xBA]) EXPECT_EQ(row, 0x14) << "double vertical";
  EXPECT_EQ(kCharacterGenerator[0xCD][6], 0xFF);
}

TEST(CharacterGenerator, EveryCodeButTheBlanksHasPixels) {
  for (unsigned b = 0; b < 256; ++b) {
    bool any = false;
    for (std::uint8_t row : kCharacterGenerator[b]) any = any || row != 0;
    const bool blank = b == 0x00 || b == 0x20 || b == 0xFF;
    EXPECT_EQ(any, !blank) << "byte " << b;
  }
}

}  // namespace
