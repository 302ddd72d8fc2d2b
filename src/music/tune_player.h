// The background tune player: one tune of the music language at a time, read and timed on the
// timer tick while the main program goes on. The main program never waits on it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// A tune: strings of at most 80 characters, in order; a "_" leads on to the next string. The
// player keeps a reference while the tune plays, so the strings must outlive it (the game's tunes
// are constants).
struct Tune {
  std::span<const std::string_view> strings;
};

// The replay question's tune (about 5.9 s a pass, 100 passes) and the last help page's (one pass).
extern const Tune ReplayTune;
extern const Tune HelpTune;

// Start-up step: puts the player's exit step in front of the exit chain, so that at every end of
// the program the tune stops, the timer is given back and the speaker falls silent.
void InstallTunePlayer();
// Starts a tune, replacing one that plays. no_wait 1 returns at once (the game always passes 1);
// any other value returns when the tune has ended.
void PlayTune(const Tune& tune, std::int16_t no_wait);
// Ends the tune that plays and gives the timer back; nothing when none plays.
void StopTune();
// Mutes until ResumeTune, across later PlayTune calls too; harmless when repeated.
void PauseTune();
// Unmutes; the sound comes back with the tune's next tone change.
void ResumeTune();
// The tone output: note k (1-84, above 84 counts as 84), or 0 for silence; nothing while muted.
void SetTone(int k);

// Puts the player back as it was at load (for runs of the whole program in tests).
void ResetTunePlayer();
