// The real game in a terminal whose sound goes to a pipe: the replay question's tune is heard on
// it, then the listener goes away mid-tune (or no driver opens at all). The game goes on: the keys
// still work and the game ends with code 0 as always.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "e2e/pty_terminal.h"
#include "support/screen_order.h"
#include "support/temp_folder.h"

namespace {

// A folder with one short passage, whose few hidden letters are soon settled with one guess each,
// and a pipe for the sound to go to.
class SoundFolder : public TempFolder {
 public:
  SoundFolder() {
    Write("stories.dat", "\xFE\x80\x81\xFE      1\r\n\xFEP\xFE\x82\r\n\x83\x84 \x85\x86.\r\n");
    mkfifo(pipe().c_str(), 0600);
  }
  std::string pipe() const { return *this / "sound"; }
};

// Drains the pipe; true when a sample that is not silence came.
bool HeardSound(int reader) {
  std::int16_t samples[2048];
  bool heard = false;
  ssize_t got;
  while ((got = read(reader, samples, sizeof samples)) > 0) {
    for (ssize_t i = 0; i < got / 2; ++i) heard = heard || samples[i] != 0;
  }
  return heard;
}

const std::string kReplayQuestion = ScreenOrder("לשחק שוב? (כ\\ל)");
const std::string kScoreLabel = ScreenOrder("ניקוד:");

TEST(AudioFailureEndToEnd, TheGameGoesOnWhenItsSoundFailsOrVanishesMidTune) {
  struct Case {
    const char* name;
    const char* driver;
    bool listener;  // the test listens on the pipe, then stops under the tune
    bool hangs;     // it stops reading but keeps the pipe open, so the sound's writes never return
  };
  const Case cases[] = {
      {"no driver opens", "no-such-driver", false, false},
      {"the listener goes away mid-tune", "disk", true, false},
      {"the device hangs mid-tune", "disk", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundFolder folder;
    // Close-on-exec, or the game would hold a reader of its own pipe and never see it go.
    int reader = c.listener ? open(folder.pipe().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    int hung_reader = -1;
    PtyOptions options;
    options.binary = ZIMRONA_GAME;
    options.working_folder = folder.path();
    options.environment = {"LIMKOS=", std::string("SDL_AUDIODRIVER=") + c.driver,
                           "SDL_DISKAUDIOFILE=" + folder.pipe()};
    PtyTerminal t(options);
    ASSERT_TRUE(t.WaitForText("\"Zimrona\"", 5000));
    t.WaitQuiet(300);
    t.Send("v");
    ASSERT_TRUE(t.WaitForText(kScoreLabel, 5000));
    for (int keys = 0; keys < 20 && !t.ScreenContains(kReplayQuestion); ++keys) {
      t.Send("t");
      t.WaitQuiet(50, 1000);
      if (reader >= 0) HeardSound(reader);  // keep the pipe from filling
    }
    ASSERT_TRUE(t.ScreenContains(kReplayQuestion));

    if (reader >= 0) {
      // The tune is heard, then nobody listens any more while it plays on.
      bool heard = false;
      for (int i = 0; i < 20 && !heard; ++i) {
        t.Pump(50);
        heard = HeardSound(reader);
      }
      EXPECT_TRUE(heard) << "the tune never reached the pipe";
      if (c.hangs) {
        hung_reader = reader;
      } else {
        close(reader);
      }
      reader = -1;
    }
    t.Pump(500);
    EXPECT_FALSE(t.Exited());

    // The keys still work: Esc is passed over, yes plays again, and the end menu leaves.
    t.Send("\x1b");
    t.WaitQuiet(100);
    EXPECT_TRUE(t.ScreenContains(kReplayQuestion));
    t.Send("f");  // yes: back to the settings screen, then a new game
    ASSERT_TRUE(t.WaitForText("\"Zimrona\"", 3000));
    t.WaitQuiet(300);
    t.Send("v");
    EXPECT_TRUE(t.WaitForText(kScoreLabel));
    t.WaitQuiet(100);
    t.Send("\x1b");
    ASSERT_TRUE(t.WaitForText(ScreenOrder("יציאה מן המשחק")));
    t.Send("\x1b[B");
    t.WaitQuiet(100);
    t.Send("\r");
    ASSERT_TRUE(t.WaitExit(5000)) << "the game did not end";
    EXPECT_EQ(t.ExitCode(), 0);
    EXPECT_TRUE(t.ModesRestored());
    if (hung_reader >= 0) close(hung_reader);
  }
}

}  // namespace
