// The audio device failing or going away under the game: the game goes silent and nothing else
// changes. The whole program plays a passage to the replay question and lets its tune play; the
// audio fails at the start or vanishes while the tune plays, and every screen, every key, every
// tone change and its tick, and the exit code stay as they are with working audio.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/audio/sdl_speaker.h"
#include "platform/pc_speaker.h"
#include "support/program/run_game.h"
#include "support/recording_speaker.h"
#include "ui/keys.h"
#include "ui/visual_order.h"

namespace {

// Runs a fault once, a second into the replay question's tune, while the game waits for a key.
class FaultingConsole : public HeadlessConsole {
 public:
  explicit FaultingConsole(std::function<void()> fault) : fault_(std::move(fault)) {}
  void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) override {
    static const std::string replay = Heb("לשחק שוב? (כ\\ל)");
    if (!faulted_ && Shot().Row(kQuestionRow).find(replay) != std::string::npos) {
      if (question_ms_ < 0) question_ms_ = NowMs();
      if (NowMs() >= question_ms_ + 1000) {
        faulted_ = true;
        if (fault_) fault_();
      }
    }
    HeadlessConsole::WaitForKeys(keys, timeout_ms);
  }
  bool Faulted() const { return faulted_; }

 private:
  static constexpr int kQuestionRow = 24;
  std::function<void()> fault_;
  long long question_ms_ = -1;
  bool faulted_ = false;
};

struct Outcome {
  int exit_code = -1;
  std::vector<ScreenShot> shots;
  std::vector<RecordingSpeaker::Change> changes;
};

bool SameScreens(const std::vector<ScreenShot>& a, const std::vector<ScreenShot>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].cells != b[i].cells || a[i].time_ms != b[i].time_ms ||
        a[i].cursor_column != b[i].cursor_column || a[i].cursor_row != b[i].cursor_row) {
      return false;
    }
  }
  return true;
}

bool SameChanges(const std::vector<RecordingSpeaker::Change>& a,
                 const std::vector<RecordingSpeaker::Change>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].tick != b[i].tick || !(a[i].state == b[i].state)) return false;
  }
  return true;
}

// Waits in real time until the audio device has gone; false when it is still there after 3 s.
bool AudioGone() {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (SpeakerAudioPlaying()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Waits in real time for the driver's first samples on the pipe; false when none came in 3 s.
bool SoundArrives(int reader) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  char buffer[4096];
  while (read(reader, buffer, sizeof buffer) <= 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class AudioFault : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver != nullptr) saved_driver_ = driver;
    folder_.Write("stories.dat",
                  StoryFileBuilder().Topic("שירים", 1).Passage("הגן").Line("גן יפה.").Bytes());
  }
  void TearDown() override {
    StopSpeakerAudio();
    if (saved_driver_.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", saved_driver_.c_str(), 1);
    }
    unsetenv("SDL_DISKAUDIOFILE");
  }

  // Plays the passage to its end with letters (one guess each), lets the replay tune play for
  // four seconds, passes over Esc, and answers no.
  Outcome Play(FaultingConsole& console) {
    console.AddPause(500);
    console.AddKey('v');
    for (int i = 0; i < 8; ++i) console.AddKey('t');
    console.AddPause(4000);
    console.AddKey(KeyEsc);
    console.AddPause(1000);
    console.AddKey('k');
    RecordingSpeaker speaker;
    const GameRun run = RunGame(console, folder_.path());
    return {run.exit_code, run.shots, speaker.Changes()};
  }

  TempFolder folder_;
  std::string saved_driver_;
};

TEST_F(AudioFault, FailingOrVanishingAudioIsSilenceAndNothingElse) {
  // With no audio at all: the game as it always is.
  FaultingConsole quiet_console(nullptr);
  const Outcome quiet = Play(quiet_console);
  ASSERT_EQ(quiet.exit_code, 0);
  ASSERT_TRUE(quiet_console.Faulted()) << "the replay question never showed";
  ASSERT_FALSE(quiet.changes.empty()) << "no tone was played";

  const std::string fifo = folder_.path() + "/audio.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = -1;

  struct Case {
    const char* name;
    const char* driver;
    std::string file;
    bool opens;                   // the device plays at the start
    std::function<void()> fault;  // what happens to it mid-tune
    bool gone_mid_tune;           // it has gone by the end of the fault
  };
  const Case cases[] = {
      {"the disk driver writes a file", "disk", folder_.path() + "/audio.raw", true, nullptr,
       false},
      {"no such driver", "no-such-driver", "", false, nullptr, false},
      {"the driver's file cannot be created", "disk", folder_.path() + "/none/audio.raw", false,
       nullptr, false},
      {"the disk is full", "disk", "/dev/full", true, [] { EXPECT_TRUE(AudioGone()); }, true},
      {"the reader of the sound goes away mid-tune", "disk", fifo, true,
       [&reader] {
         // Some sound has come through; then nobody listens any more.
         EXPECT_TRUE(SoundArrives(reader));
         close(reader);
         reader = -1;
         EXPECT_TRUE(AudioGone());
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    setenv("SDL_DISKAUDIOFILE", c.file.c_str(), 1);
    if (c.file == fifo) reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    StartSpeakerAudio();
    ASSERT_EQ(WaitForSpeakerAudio(3000), c.opens);

    FaultingConsole console(c.fault);
    const Outcome outcome = Play(console);
    EXPECT_TRUE(console.Faulted());
    EXPECT_EQ(SpeakerAudioPlaying(), c.opens && !c.gone_mid_tune);
    StopSpeakerAudio();  // must neither hang nor crash on a device that has gone

    EXPECT_EQ(outcome.exit_code, quiet.exit_code);
    EXPECT_TRUE(SameScreens(outcome.shots, quiet.shots)) << "the screens changed";
    EXPECT_TRUE(SameChanges(outcome.changes, quiet.changes)) << "the tones or their timing changed";
    if (reader >= 0) close(reader);
    reader = -1;
  }
}

}  // namespace
