// The PC timer: channel 0 ticks at 1193180 / divisor Hz (18.2 Hz with the divisor 65536 it has at
// start) and every tick calls the handler in the timer vector (interrupt 8) with interrupts
// disabled. At load the vector holds the system clock, a stand-in for the machine's own handler
// that counts its ticks and acknowledges the interrupt.
//
// Ticks come from one of two sources. The manual source (the one at load, and the one of the
// tests) runs due ticks on the thread that moves its clock on; a host installs the real one
// (tick_source.h). "Interrupts disabled" is the host's lock, when its ticks run on a thread of
// their own: a tick holds it while its handler runs, and the main program takes it around its
// changes of the state that the handler shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/timer_clock.h"

using InterruptHandler = void (*)();

// Read and set by the tune player: the handler that each tick calls.
InterruptHandler GetTimerVector();
void SetTimerVector(InterruptHandler handler);

// Called by the tune player: mode 3 with a new divisor (0 counts as 65536). The next tick comes one
// full period of the new rate after the call.
void ProgramTimerChannel0(std::uint16_t divisor);
// Read by the tests: the divisor channel 0 runs with; 0 is 65536.
std::uint16_t TimerChannel0Divisor();

// Called by a tick handler that does not chain to the system clock: the end of this interrupt.
void AcknowledgeInterrupt();
// The handler in the timer vector at load: counts one system clock tick and acknowledges.
void SystemClockTick();

// Read by the tests: system clock ticks, all ticks, and acknowledged interrupts since the clock
// was last reset.
std::uint32_t SystemClockTicks();
std::uint32_t TimerTicks();
std::uint32_t AcknowledgedInterrupts();

// Taken by the main program around changes that a tick must never see half done. Not re-entrant;
// a tick handler already holds it and must not take it again.
void DisableInterrupts();
void EnableInterrupts();
class InterruptsDisabled {
 public:
  InterruptsDisabled() { DisableInterrupts(); }
  ~InterruptsDisabled() { EnableInterrupts(); }
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;
};

// Called by a program that waits for the timer (PlayTune when told to wait): returns after about
// one tick. With the manual source it runs the next tick itself, so such a wait always ends.
void WaitForTimerTick();

// --- The manual source: for tests and headless runs of the whole program. ---

// Stops the installed tick source, if any, and puts the timer back as at load: vector on the system
// clock, divisor 65536, clock and counters at 0. Ticks then run only when the manual clock moves
// on.
void UseManualTimer();
// Moves the manual clock on to now_ms (a time earlier than the clock is ignored) and runs the due
// ticks on the calling thread. Fits HeadlessConsole::SetTimeListener.
void AdvanceManualTimerTo(long long now_ms);
// Moves the manual clock on to the next tick, count times, running each tick.
void RunTimerTicks(int count);
// The manual clock, in milliseconds (rounded down).
long long ManualTimerNowMs();

// --- The sound's clock, while a host's source is installed. ---
//
// While the sound plays, its own clock leads: the audio callback runs the due ticks between the
// samples it renders (so notes start on the sample their tick falls on), and the source's own
// ticks stand by. When the callbacks stop coming (no device, or one that went away), the source
// ticks again by itself.

// Called by the audio callback before it renders `samples` samples at `sample_rate` Hz: runs the
// ticks that are due now, and returns how many of those samples come before the next tick (at
// least 1, at most samples); the caller renders them and asks again for the rest. Runs no ticks
// with the manual source.
std::size_t AudioTimerStep(std::size_t samples, int sample_rate);
