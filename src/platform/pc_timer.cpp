#include "platform/pc_timer.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/sdl_speaker.h"

namespace {

using Clock = std::chrono::steady_clock;

std::mutex interrupt_lock;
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
  std::lock_guard cli(interrupt_lock);
  in_tick = true;
  timer_ticks.fetch_add(1, std::memory_order_relaxed);
  timer_vector.load()();
  in_tick = false;
}

// The manual source: a clock in timer clock cycles, moved on by the thread that asks.
struct ManualClock {
  std::int64_t now = 0;       // cycles since UseManualTimer
  std::int64_t next = 65536;  // cycle of the next tick
};
ManualClock manual;

// The tick thread.
std::mutex thread_mutex;  // guards the fields below; never held while a tick runs
std::condition_variable thread_wake;
bool thread_stop = false;
std::atomic<bool> reprogrammed{false};  // set by a reprogramming, taken by the thread
std::thread* tick_thread = nullptr;     // never destroyed, so no thread object outlives main
std::atomic<bool> thread_source{false};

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
// The callbacks count as leading while the last one is this recent; a sound that stops calling
// hands the ticks back to the thread after this long.
constexpr long long kAudioLeadMs = 200;

long long SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

bool AudioLeads() {
  return SteadyMs() - audio_heartbeat_ms.load() < kAudioLeadMs;
}

void RunManualTick() {
  manual.now = manual.next;
  // Set before the handler runs: a handler that reprograms the channel moves it on from now.
  manual.next = manual.now + Period(channel0_divisor.load());
  RunTick();
}

std::chrono::nanoseconds CyclesToTime(std::int64_t cycles) {
  return std::chrono::nanoseconds(cycles * 1000000000LL / kTimerClockHz);
}

// Ticks on absolute deadlines counted in timer clock cycles from a base time, so rounding never
// adds up to drift. Reprogramming starts a new period from the moment it is seen.
void TickLoop() {
  Clock::time_point base = Clock::now();
  std::int64_t cycles = Period(channel0_divisor.load());
  std::unique_lock lock(thread_mutex);
  while (!thread_stop) {
    if (AudioLeads()) {
      // The sound's callbacks run the ticks; look again in a while, and start afresh from then
      // should they have stopped.
      thread_wake.wait_for(lock, std::chrono::milliseconds(kAudioLeadMs / 2),
                           [] { return thread_stop; });
      reprogrammed = false;
      base = Clock::now();
      cycles = Period(channel0_divisor.load());
      continue;
    }
    const Clock::time_point deadline = base + CyclesToTime(cycles);
    thread_wake.wait_until(lock, deadline, [] { return thread_stop || reprogrammed; });
    if (thread_stop) break;
    if (reprogrammed) {
      reprogrammed = false;
      base = Clock::now();
      cycles = Period(channel0_divisor.load());
      continue;
    }
    if (Clock::now() < deadline) continue;
    if (AudioLeads()) continue;
    lock.unlock();
    RunTick();
    lock.lock();
    if (reprogrammed) {  // by the handler itself: the new rate counts from this tick
      reprogrammed = false;
      base = deadline;
      cycles = Period(channel0_divisor.load());
    } else {
      cycles += Period(channel0_divisor.load());
    }
    // Whole seconds move into the base, so the cycle count never grows large.
    if (cycles >= kTimerClockHz) {
      base += std::chrono::seconds(cycles / kTimerClockHz);
      cycles %= kTimerClockHz;
    }
    // After a long stall (a suspended machine) the ticks start afresh instead of racing to catch
    // up.
    if (Clock::now() - deadline > std::chrono::seconds(1)) {
      base = Clock::now();
      cycles = Period(channel0_divisor.load());
    }
  }
}

void StopTickThread() {
  std::thread* thread = nullptr;
  {
    std::lock_guard lock(thread_mutex);
    thread = tick_thread;
    tick_thread = nullptr;
    thread_stop = true;
  }
  thread_wake.notify_all();
  if (thread != nullptr) {
    thread->join();
    delete thread;
  }
  thread_source = false;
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
  if (!thread_source) {
    manual.next = manual.now + Period(divisor);
    return;
  }
  if (in_tick) {
    // The tick thread itself: it looks at the flag as soon as the handler returns.
    reprogrammed = true;
    return;
  }
  {
    std::lock_guard lock(thread_mutex);
    reprogrammed = true;
  }
  thread_wake.notify_all();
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
  interrupt_lock.lock();
}
void EnableInterrupts() {
  interrupt_lock.unlock();
}

void WaitForTimerTick() {
  if (thread_source) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } else {
    RunTimerTicks(1);
  }
}

void UseManualTimer() {
  StopTickThread();
  timer_vector = SystemClockTick;
  channel0_divisor = 0;
  system_clock_ticks = 0;
  timer_ticks = 0;
  acknowledged = 0;
  manual = ManualClock{};
}

void AdvanceManualTimerTo(long long now_ms) {
  if (thread_source) return;
  const std::int64_t target = static_cast<std::int64_t>(now_ms) * kTimerClockHz / 1000;
  while (manual.next <= target) RunManualTick();
  if (target > manual.now) manual.now = target;
}

void RunTimerTicks(int count) {
  if (thread_source) return;
  for (int i = 0; i < count; ++i) RunManualTick();
}

long long ManualTimerNowMs() {
  return manual.now * 1000 / kTimerClockHz;
}

std::size_t AudioTimerStep(std::size_t samples, int sample_rate) {
  if (samples == 0 || sample_rate <= 0) return samples;
  const long long now_ms = SteadyMs();
  const bool was_leading = now_ms - audio_heartbeat_ms.load() < kAudioLeadMs;
  audio_heartbeat_ms = now_ms;
  if (!thread_source) return samples;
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

void StartTimerAndSpeaker() {
  {
    std::lock_guard lock(thread_mutex);
    if (tick_thread != nullptr) return;
    thread_stop = false;
    reprogrammed = false;
    thread_source = true;
    audio_heartbeat_ms = -1'000'000;  // a sound of an earlier start leads nothing now
    tick_thread = new std::thread(TickLoop);
  }
  static const bool stop_at_exit = [] { return std::atexit(StopTimerAndSpeaker) == 0; }();
  (void)stop_at_exit;
  StartSpeakerAudio();
}

void StopTimerAndSpeaker() {
  StopTickThread();
  StopSpeakerAudio();
}

void EndProcess(int code) {
  StopTimerAndSpeaker();
  if (SpeakerAudioAbandoned()) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
  }
  std::exit(code);
}
