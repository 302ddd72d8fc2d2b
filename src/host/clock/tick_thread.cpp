#include "host/clock/tick_thread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/pc_timer.h"
#include "platform/tick_source.h"

namespace {

using Clock = std::chrono::steady_clock;

// While the sound's clock leads, the thread looks again this often.
constexpr auto kAudioLookAgain = std::chrono::milliseconds(kAudioClockLeadMs / 2);
// While no tune holds the timer (the system clock's own handler at the normal rate), its ticks
// only count, and nothing in the game waits on them: the thread then wakes once for this many
// ticks (about a second) and runs them together, instead of 18 times a second.
constexpr std::int64_t kBatchTicks = 18;

// The ticks only count the system clock's time: no tune holds the timer.
bool OnlyTheSystemClock() {
  return GetTimerVector() == SystemClockTick && TimerChannel0Divisor() == 0;
}

class MutexLock : public InterruptLock {
 public:
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};
MutexLock interrupt_mutex;

std::mutex thread_mutex;  // guards the fields below; never held while a tick runs
std::condition_variable thread_wake;
bool thread_stop = false;
std::atomic<bool> reprogrammed{false};  // set by a reprogramming, taken by the thread
// Made at the start and deleted once joined: a pointer, so that no thread object of ours is left
// for the end of the process to destroy.
std::thread* tick_thread = nullptr;

std::chrono::nanoseconds CyclesToTime(std::int64_t cycles) {
  return std::chrono::nanoseconds(cycles * 1000000000LL / kTimerClockHz);
}

// Ticks on absolute deadlines counted in timer clock cycles from a base time, so rounding never
// adds up to drift. Reprogramming starts a new period from the moment it is seen.
void TickLoop() {
  Clock::time_point base = Clock::now();
  std::int64_t cycles = TimerPeriodCycles();
  std::unique_lock lock(thread_mutex);
  while (!thread_stop) {
    if (AudioClockLeads()) {
      // The sound's callbacks run the ticks; look again in a while, and start afresh from then
      // should they have stopped (at once when the sound hands them back).
      thread_wake.wait_for(lock, kAudioLookAgain, [] { return thread_stop || reprogrammed; });
      reprogrammed = false;
      base = Clock::now();
      cycles = TimerPeriodCycles();
      continue;
    }
    const bool batch = OnlyTheSystemClock();
    const std::int64_t period = TimerPeriodCycles();
    const std::int64_t last = batch ? cycles + (kBatchTicks - 1) * period : cycles;
    const Clock::time_point deadline = base + CyclesToTime(last);
    thread_wake.wait_until(lock, deadline, [] { return thread_stop || reprogrammed; });
    if (thread_stop) break;
    if (reprogrammed) {
      if (batch && !AudioClockLeads()) {
        // A tune takes the timer, or the sound is about to: the system clock's ticks that fell
        // due meanwhile are counted as they would have been, without the tune's handler that the
        // vector may hold by now. (Once the sound leads, its callbacks have run them.)
        const Clock::time_point now = Clock::now();
        for (std::int64_t at = cycles; base + CyclesToTime(at) <= now; at += period) {
          SystemClockTick();
        }
      }
      reprogrammed = false;
      base = Clock::now();
      cycles = TimerPeriodCycles();
      continue;
    }
    if (Clock::now() < deadline) continue;
    if (AudioClockLeads()) continue;
    lock.unlock();
    // A batch's ticks run as long as only the system clock counts them.
    std::int64_t ran = 0;
    if (!batch) {
      RunTimerTick();
      ran = 1;
    }
    while (batch && ran < kBatchTicks && OnlyTheSystemClock()) {
      RunTimerTick();
      ++ran;
    }
    lock.lock();
    if (reprogrammed) {  // by the handler itself: the new rate counts from this tick
      reprogrammed = false;
      base = deadline;
      cycles = TimerPeriodCycles();
    } else if (ran < (batch ? kBatchTicks : 1)) {
      // The timer was taken in the middle of a batch: its own ticks start afresh from here.
      base = Clock::now();
      cycles = TimerPeriodCycles();
    } else {
      cycles += ran * period;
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
      cycles = TimerPeriodCycles();
    }
  }
}

void JoinTickThread() {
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
}

class ThreadSource : public TickSource {
 public:
  void Reprogrammed() override {
    if (InTimerTick()) {
      // A handler: the thread looks at the flag as soon as the handler returns.
      reprogrammed = true;
      return;
    }
    {
      std::lock_guard lock(thread_mutex);
      reprogrammed = true;
    }
    thread_wake.notify_all();
  }
  void WaitForTick() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
  void Stop() override { JoinTickThread(); }
};
ThreadSource thread_source;

}  // namespace

void StartTickThread() {
  std::lock_guard lock(thread_mutex);
  if (tick_thread != nullptr) return;
  thread_stop = false;
  reprogrammed = false;
  SetInterruptLock(&interrupt_mutex);
  SetTickSource(&thread_source);
  tick_thread = new std::thread(TickLoop);
}

void StopTickThread() {
  JoinTickThread();
  if (CurrentTickSource() == &thread_source) SetTickSource(nullptr);
}
