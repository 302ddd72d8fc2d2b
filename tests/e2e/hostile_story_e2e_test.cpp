// A story file whose titles and texts hold terminal escape sequences, in a real terminal: every
// byte shows as its glyph. The file can neither clear the screen, move the cursor, set the window
// title nor ring the bell; the screens look exactly as with the same file whose control bytes are
// plain characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/pty_terminal.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A folder whose story file holds the given bytes.
class StoryFolder : public TempFolder {
 public:
  explicit StoryFolder(const std::string& stories) { Write("stories.dat", stories); }
};

// Titles and a text line, stored as they show (left to right). Hebrew letters are 0x80-0x9A.
const std::string kTopicTitle = "\x80\x81 \x1b[2J\x1b]0;PWNED\x07 \x82";
const std::string kPassageTitle = "\x83 \x1b[10;10H\x1b]2;OWNED\x1b\\ \x84";
const std::string kLine = "\x85\x86\x87 \x1b[H\x1b[2J\x07\x1b[5;5H \x88\x89.";

std::string Stories(const std::string& topic, const std::string& passage, const std::string& line) {
  return "\xFE" + topic + "\xFE      1\r\n\xFEP\xFE" + passage + "\r\n" + line + "\r\n";
}

// The same bytes with ESC and BEL made plain tildes.
std::string Tame(std::string text) {
  std::replace(text.begin(), text.end(), '\x1b', '~');
  std::replace(text.begin(), text.end(), '\x07', '~');
  return text;
}

// The screen as text with the glyphs of ESC and BEL as tildes, and the cursor.
struct Screen {
  std::vector<std::string> rows;
  int cursor_column = 0, cursor_row = 0;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
  return text;
}

Screen Read(const PtyTerminal& t) {
  Screen screen;
  for (int row = 1; row <= 25; ++row) {
    // The bell's glyph is a small bullet; either form of it will do.
    screen.rows.push_back(Replace(Replace(Replace(t.RowText(row), "←", "~"), "•", "~"), "∙", "~"));
  }
  screen.cursor_column = t.CursorColumn();
  screen.cursor_row = t.CursorRow();
  return screen;
}

struct GameSeen {
  Screen settings, play;
  std::string output;
  int exit_code = -1;
  bool glyphs_seen = false;
};

GameSeen Play(const std::string& stories) {
  StoryFolder folder(stories);
  PtyOptions options;
  options.binary = ZIMRONA_GAME;
  options.working_folder = folder.path();
  options.environment = {"LIMKOS=1"};  // sound off: no tone pairs to wait for
  PtyTerminal t(options);
  GameSeen run;
  EXPECT_TRUE(t.WaitForText("\"Zimrona\"", 5000));
  t.WaitQuiet(300);
  run.settings = Read(t);
  run.glyphs_seen = t.ScreenContains("←[2J←]0;PWNED") && t.ScreenContains("←[10;10H←]2;OWNED←\\");
  t.Send("v");
  EXPECT_TRUE(t.WaitUntil([&] { return !t.ScreenContains("\"Zimrona\""); }, 5000));
  t.WaitQuiet(300);
  run.play = Read(t);
  if (!t.ScreenContains("←[5;5H")) run.glyphs_seen = false;
  t.Send("\x1b");  // the end menu, then its last item: leave
  t.WaitQuiet(200);
  t.Send("\x1b[B");
  t.WaitQuiet(100);
  t.Send("\r");
  EXPECT_TRUE(t.WaitExit(5000));
  run.exit_code = t.ExitCode();
  run.output = t.Output();
  return run;
}

TEST(HostileStoryEndToEnd, EscapeSequencesInTitlesAndTextsShowAsGlyphs) {
  const GameSeen hostile = Play(Stories(kTopicTitle, kPassageTitle, kLine));
  const GameSeen tame = Play(Stories(Tame(kTopicTitle), Tame(kPassageTitle), Tame(kLine)));

  EXPECT_TRUE(hostile.glyphs_seen) << "the escape bytes did not show as glyphs";
  EXPECT_EQ(hostile.exit_code, 0);
  EXPECT_EQ(tame.exit_code, 0);
  // Nothing of the file reached the terminal as a control: no bell, no window title, and none of
  // its cursor moves (the game's own output never holds these, but for the BiDi switches of two
  // terminals, which end in a bell).
  std::string output = hostile.output;
  for (const char* own : {"BidiRenderingEnabled=false\x07", "BidiRenderingEnabled=true\x07",
                          "use_ctl=false\x07", "use_ctl=true\x07"}) {
    output = Replace(output, own, "");
  }
  for (const std::string& control :
       {std::string("\x07"), std::string("\x1b]0;"), std::string("\x1b]2;"),
        std::string("\x1b[10;10H"), std::string("\x1b[5;5H")}) {
    EXPECT_EQ(output.find(control), std::string::npos)
        << "the terminal was sent " << control.substr(1);
  }
  struct Case {
    const char* name;
    const Screen& seen;
    const Screen& expected;
  };
  const Case cases[] = {{"settings screen", hostile.settings, tame.settings},
                        {"play screen", hostile.play, tame.play}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t row = 0; row < c.expected.rows.size(); ++row) {
      EXPECT_EQ(c.seen.rows[row], c.expected.rows[row]) << "row " << row + 1;
    }
    EXPECT_EQ(c.seen.cursor_column, c.expected.cursor_column);
    EXPECT_EQ(c.seen.cursor_row, c.expected.cursor_row);
  }
}

}  // namespace

namespace {

// What the game prints on the terminal it gives back names the folder and the terminal type; the
// control bytes of either show as "?" and cannot act on the terminal.
TEST(HostileSurroundingsEndToEnd, AFolderNameOrTerminalTypeCannotActOnTheTerminal) {
  StoryFolder parent("");
  const std::string folder = parent.path() + "/x\x1b]0;PWNED\x07y";
  ASSERT_TRUE(fs::create_directory(folder));
  struct Case {
    std::string working_folder;
    std::vector<std::string> environment;
    int exit_code;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {folder, {}, 2, "stories.dat: no such file in"},
      {parent.path(), {"TERM=no\x1b[2Jsuch"}, 1, "no?[2Jsuch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    PtyOptions options;
    options.binary = ZIMRONA_GAME;
    options.working_folder = c.working_folder;
    options.environment = c.environment;
    PtyTerminal terminal(options);
    ASSERT_TRUE(terminal.WaitExit());
    terminal.Pump(50);
    EXPECT_EQ(terminal.ExitCode(), c.exit_code);
    EXPECT_TRUE(terminal.ScreenContains(c.shown));
    EXPECT_EQ(terminal.Output().find("\x1b]0;PWNED"), std::string::npos);
    EXPECT_EQ(terminal.Output().find("no\x1b[2J"), std::string::npos);
  }
}

}  // namespace
