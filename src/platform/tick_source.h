// The seams through which a host makes the timer's ticks happen. At load, and after
// UseManualTimer, ticks come from the manual clock of pc_timer.h, on the thread that moves it on
// (the tests, headless runs). A host that lets real time pass installs a tick source of its own: a
// thread on Linux, a page's timer or audio callback in a browser.
#pragma once

#include <cstdint>

class TickSource {
 public:
  virtual ~TickSource() = default;
  // Called by ProgramTimerChannel0 after the divisor changed, on the caller's thread (the tick's
  // own too, while its handler runs): the next tick is due one full period of the new rate later.
  virtual void Reprogrammed() = 0;
  // Called by WaitForTimerTick: returns after about one tick of real time. Only the tune player's
  // waiting PlayTune (noWait other than 1) calls it, which the game itself never does; it is kept
  // so that the player keeps its whole interface on every host.
  virtual void WaitForTick() = 0;
  // Called by UseManualTimer before the manual clock takes over: no tick may run once it returns.
  virtual void Stop() = 0;
};

// Installs a source (not owned); nullptr goes back to the manual clock. While a source is
// installed the manual clock runs no ticks, and AudioTimerStep runs them from an audio callback.
void SetTickSource(TickSource* source);
TickSource* CurrentTickSource();

// Called by a source when a tick is due: the handler in the timer vector, with interrupts
// disabled.
void RunTimerTick();
// True on the thread of a tick while its handler runs.
bool InTimerTick();
// The timer clock's cycles (kTimerClockHz a second) from one tick to the next at the divisor in
// use.
std::int64_t TimerPeriodCycles();
// True while an audio callback has asked AudioTimerStep for samples within the last
// kAudioClockLeadMs: the sound's own clock then leads the ticks, and a source's own ticks stand by.
// A sound that stops calling hands the ticks back to the source after this long.
inline constexpr long long kAudioClockLeadMs = 200;
bool AudioClockLeads();
// Called by a host's audio that closes its device on purpose (the speaker gone to sleep): the
// source ticks by itself again at once, not kAudioClockLeadMs later.
void AudioClockStopped();
// Called by a host's audio just before it opens its device: a source that lets the system clock's
// ticks pile up while nothing else waits on the timer counts them now, before the sound's
// callbacks take the ticks over.
void AudioClockStarting();

// "Interrupts disabled": what a tick holds while its handler runs, and what the main program takes
// around its changes of the state that the handler shares. A host whose ticks run on a thread of
// their own installs a real lock before its first tick and keeps it for the rest of the process;
// without one, nothing is locked, since every tick then runs on the game's own thread.
class InterruptLock {
 public:
  virtual ~InterruptLock() = default;
  // Called by DisableInterrupts on the game's thread, and by every tick around its handler on
  // whichever thread runs it (the tick thread, the sound's callback); never twice on one thread
  // without Unlock between (a handler must not take it again). Blocks while another holds it.
  virtual void Lock() = 0;
  // Called once after each Lock, on the same thread.
  virtual void Unlock() = 0;
};
// Not owned; must outlive every tick and every DisableInterrupts.
void SetInterruptLock(InterruptLock* lock);
