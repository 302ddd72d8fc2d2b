// The speaker's sound: SDL audio, 48000 Hz mono 16-bit, playing the speaker's voice while the gate
// is on, its callback leading the timer's ticks. Without an audio device the game is silent and
// nothing else changes.
#pragma once

#include "platform/pc_speaker.h"
#include "platform/speaker_voice.h"

// After two seconds with the speaker silent and no tune holding the timer, the device is closed
// and the timer's ticks come from the clock thread; the next tone one can hear opens it again.
//
// Called as the game starts (StartTimerAndSpeaker): opens the audio on a thread of its own and
// returns at once.
void StartSpeakerAudio();
// Called as the game ends (StopTimerAndSpeaker): waits for a start in progress, then closes the
// audio. A sound system that does not finish either within a second is left behind, so the game
// still ends.
void StopSpeakerAudio();
// For the tests, and for the window before it gives back SDL's video: waits up to timeout_ms for
// the audio's start to end; true once it plays, false when it failed, was never started, or has
// not started in time.
bool WaitForSpeakerAudio(int timeout_ms);
// True once a stop has given up on a sound system that hung.
bool SpeakerAudioAbandoned();
// For the tests: true while the audio device is open and playing; false once it failed, has gone
// away under the game (a driver that can no longer write), or was never started.
// A device asleep counts as playing.
bool SpeakerAudioPlaying();
// For the tests and the benchmark: the device has closed for the quiet, ready to wake.
bool SpeakerAudioAsleep();
// For the tests and the benchmark: from the last tone that came after silence to its first sample
// of sound, in nanoseconds of the callback's clock; -1 before that tone has sounded.
long long SpeakerToneToSoundNs();
