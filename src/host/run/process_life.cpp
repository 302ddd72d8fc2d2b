#include "host/run/process_life.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "host/audio/sdl_speaker.h"
#include "host/clock/tick_thread.h"
#include "platform/exit_chain.h"

namespace {

int (*game_program)() = nullptr;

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
  game_program = program;
  EndProcess(RunOnHost(host, RunWithTimerAndSpeaker));
}
