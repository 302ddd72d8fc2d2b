#include "platform/pc_timer.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/tick_source.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<InterruptLock*> interrupt_lock{nullptr};
std::atomic<TickSource*> tick_source{nullptr};
std::atomic<InterruptHandler> timer_vector{SystemClockTick};
std::atomic<std::uint16_t> channel0_divisor{0};
std::atomic<std::uint32_t> system_clock_ticks{0};
std::atomic<std::uint32_t> timer_ticks{0};
std::atomic<std::uint32_t> acknowledged{0};
// True on the thread of a tick while its handler runs.
thread_local bool in_tick = false;

std::int64_t Period(std::uint16_t divisor) {
  return divisor == 0 ? 65536 : divisor;
}

// One tick: the handler in the vector, with interrupts disabled.
void RunTick() {
  InterruptsDisabled cli;
  in_tick = true;
  timer_ticks.fetch_add(1, std::memory_order_relaxed);
  timer_vector.load()();
  in_tick = false;
}

bool HasSource() {
  return tick_source.load() != nullptr;
}

// The manual source: a clock in timer clock cycles, moved on by the thread that asks.
struct ManualClock {
  std::int64_t now = 0;       // cycles since UseManualTimer
  std::int64_t next = 65536;  // cycle of the next tick
};
ManualClock manual;

// The audio clock. Positions are in samples times timer cycles a second, so a tick's place among
// the samples needs no rounding. Only the audio thread touches the positions.
std::atomic<long long> audio_heartbeat_ms{-1'000'000};  // steady time of the last callback
std::atomic<bool> audio_reprogrammed{false};
std::int64_t audio_position = 0;
std::int64_t audio_next_tick = 0;
long long audio_lead_start_ms = 0;    // steady time when the sound last took the ticks over
std::int64_t audio_lead_samples = 0;  // samples the sound has asked for since then
// A sound that asks for its samples more slowly than they play (a stand-in driver, a slow pipe)
// would slow the tune down; beyond this much lag behind the clock, the ticks skip ahead.
constexpr long long kAudioMaxLagMs = 30;

long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

bool AudioLeads() {
  return SteadyMs() - audio_heartbeat_ms.load() < kAudioClockLeadMs;
}

void RunManualTick() {
  manual.now = manual.next;
  // Set before the handler runs: a handler that reprograms the channel moves it on from now.
  manual.next = manual.now + Period(channel0_divisor.load());
  RunTick();
}

}  // namespace

InterruptHandler GetTimerVector() {
  return timer_vector.load();
}

void SetTimerVector(InterruptHandler handler) {
  timer_vector.store(handler != nullptr ? handler : SystemClockTick);
}

void ProgramTimerChannel0(std::uint16_t divisor) {
  channel0_divisor.store(divisor);
  audio_reprogrammed = true;
  TickSource* source = tick_source.load();
  if (source == nullptr) {
    manual.next = manual.now + Period(divisor);
    return;
  }
  source->Reprogrammed();
}

std::uint16_t TimerChannel0Divisor() {
  return channel0_divisor.load();
}

void AcknowledgeInterrupt() {
  acknowledged.fetch_add(1, std::memory_order_relaxed);
}

void SystemClockTick() {
  system_clock_ticks.fetch_add(1, std::memory_order_relaxed);
  AcknowledgeInterrupt();
}

std::uint32_t SystemClockTicks() {
  return system_clock_ticks.load();
}
std::uint32_t TimerTicks() {
  return timer_ticks.load();
}
std::uint32_t AcknowledgedInterrupts() {
  return acknowledged.load();
}

void DisableInterrupts() {
  if (InterruptLock* lock = interrupt_lock.load(); lock != nullptr) lock->Lock();
}
void EnableInterrupts() {
  if (InterruptLock* lock = interrupt_lock.load(); lock != nullptr) lock->Unlock();
}

void WaitForTimerTick() {
  if (TickSource* source = tick_source.load(); source != nullptr) {
    source->WaitForTick();
  } else {
    RunTimerTicks(1);
  }
}

void UseManualTimer() {
  if (TickSource* source = tick_source.load(); source != nullptr) {
    source->Stop();
    tick_source = nullptr;
  }
  timer_vector = SystemClockTick;
  channel0_divisor = 0;
  system_clock_ticks = 0;
  timer_ticks = 0;
  acknowledged = 0;
  manual = ManualClock{};
}

void AdvanceManualTimerTo(long long now_ms) {
  if (HasSource()) return;
  const std::int64_t target = static_cast<std::int64_t>(now_ms) * kTimerClockHz / 1000;
  while (manual.next <= target) RunManualTick();
  if (target > manual.now) manual.now = target;
}

void RunTimerTicks(int count) {
  if (HasSource()) return;
  for (int i = 0; i < count; ++i) RunManualTick();
}

long long ManualTimerNowMs() {
  return manual.now * 1000 / kTimerClockHz;
}

std::size_t AudioTimerStep(std::size_t samples, int sample_rate) {
  if (samples == 0 || sample_rate <= 0) return samples;
  const long long now_ms = SteadyMs();
  const bool was_leading = now_ms - audio_heartbeat_ms.load() < kAudioClockLeadMs;
  audio_heartbeat_ms = now_ms;
  if (!HasSource()) return samples;
  const std::int64_t rate = sample_rate;
  // Taken every time, so a reprogramming made before the takeover is not seen again later.
  const bool new_rate = audio_reprogrammed.exchange(false);
  if (!was_leading) {
    audio_lead_start_ms = now_ms;
    audio_lead_samples = 0;
  }
  if (!was_leading || new_rate) {
    // Taking over from the thread, or a new rate: the next tick is one full period from here.
    audio_next_tick = audio_position + Period(channel0_divisor.load()) * rate;
  }
  const long long lag_ms = now_ms - audio_lead_start_ms - audio_lead_samples * 1000 / rate;
  if (lag_ms > kAudioMaxLagMs) {
    // Only what lies beyond the allowance, so a sound that keeps falling behind sheds it in
    // slivers of a millisecond or two, not in one jump that a note would be heard to lose.
    const std::int64_t skipped = (lag_ms - kAudioMaxLagMs) * rate / 1000;
    audio_position += skipped * kTimerClockHz;
    audio_lead_samples += skipped;
  }
  while (audio_next_tick <= audio_position) {
    RunTick();
    if (audio_reprogrammed.exchange(false)) {
      audio_next_tick = audio_position + Period(channel0_divisor.load()) * rate;
    } else {
      audio_next_tick += Period(channel0_divisor.load()) * rate;
    }
  }
  const std::int64_t until = (audio_next_tick - audio_position + kTimerClockHz - 1) / kTimerClockHz;
  const std::size_t chunk =
      std::min<std::size_t>(samples, static_cast<std::size_t>(std::max<std::int64_t>(until, 1)));
  audio_position += static_cast<std::int64_t>(chunk) * kTimerClockHz;
  audio_lead_samples += static_cast<std::int64_t>(chunk);
  // Whole seconds of ticks come off both positions, so they never grow large.
  const std::int64_t second = rate * kTimerClockHz;
  if (audio_position >= second) {
    audio_position -= second;
    audio_next_tick -= second;
  }
  return chunk;
}

void SetTickSource(TickSource* source) {
  // A sound of an earlier source leads nothing now.
  if (source != nullptr) audio_heartbeat_ms = -1'000'000;
  tick_source = source;
}

TickSource* CurrentTickSource() {
  return tick_source.load();
}

void RunTimerTick() {
  RunTick();
}

bool InTimerTick() {
  return in_tick;
}

std::int64_t TimerPeriodCycles() {
  return Period(channel0_divisor.load());
}

bool AudioClockLeads() {
  return AudioLeads();
}

void AudioClockStopped() {
  audio_heartbeat_ms = -1'000'000;
  if (TickSource* source = tick_source.load(); source != nullptr) source->Reprogrammed();
}

void AudioClockStarting() {
  if (TickSource* source = tick_source.load(); source != nullptr) source->Reprogrammed();
}

void SetInterruptLock(InterruptLock* lock) {
  interrupt_lock = lock;
}
