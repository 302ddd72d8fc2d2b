#include "host/run/process_life.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/audio/sdl_speaker.h"
#include "host/clock/tick_thread.h"
#include "platform/exit_chain.h"

namespace {

int (*game_program)() = nullptr;

// Without a session message bus of the desktop's own, SDL's start (the window's and the sound's)
// would have one launched for the game (dbus-launch, dbus-daemon), which lives on after it: then
// the game asks for none. Called before any thread, since it changes the environment.
void KeepToTheSessionsOwnBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address != nullptr && *address != '\0') return;
  // Where a desktop keeps its bus without naming it; the message bus library looks there itself.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && *runtime != '\0') {
    struct stat bus {};
    if (stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 && S_ISSOCK(bus.st_mode)) return;
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// The timer ticks and the speaker live as long as the game; the audio starts in the background,
// so it never holds up the first screen. Their stop is an exit step, so it runs once at every end
// of the program: after the game's own steps (the tune player's silences the speaker first), and
// before the host gives the screen back, so that the window's video closes after SDL's audio and
// a sound system's complaints still go where the host sends them while the game runs.
int RunWithTimerAndSpeaker() {
  StartTimerAndSpeaker();
  InstallExitStep(StopTimerAndSpeaker);
  return game_program();
}

}  // namespace

void StartTimerAndSpeaker() {
  StartTickThread();
  StartSpeakerAudio();
}

void StopTimerAndSpeaker() {
  StopTickThread();
  StopSpeakerAudio();
}

void EndProcess(int code) {
  if (SpeakerAudioAbandoned()) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
  }
  std::exit(code);
}

void RunProcess(GameHost& host, int (*program)()) {
  KeepToTheSessionsOwnBus();
  game_program = program;
  EndProcess(RunOnHost(host, RunWithTimerAndSpeaker));
}
