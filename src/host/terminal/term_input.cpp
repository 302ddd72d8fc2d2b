// The terminal console's waits: for keys, decoded as they come, and for time, both without using
// the CPU, while the software blink and the signals are seen to.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "host/terminal/private/term_console.h"
#include "host/terminal/private/term_signals.h"
#include "platform/blink.h"

namespace {

// Polls that find input ready but no byte to read before we call the terminal gone (read gives
// end of file). A live terminal never does this twice in a row.
constexpr int kEmptyReadsForHangup = 3;

}  // namespace

int TerminalConsole::UntilBlinkChange() const {
  if (!SoftBlinkActive()) return 1 << 30;
  return MsUntilTextBlinkChange(TermNowMs()) + 1;
}

bool TerminalConsole::BlinkOff() const {
  return SoftBlinkActive() && !BlinkPhaseAt(TermNowMs()).text_shown;
}

void TerminalConsole::WaitFor(int ms, bool with_input, bool& input_ready) {
  input_ready = false;
  pollfd fds[2] = {{TermSignalFd(), POLLIN, 0},
                   {STDIN_FILENO, static_cast<short>(with_input ? POLLIN : 0), 0}};
  const int count = poll(fds, 2, std::max(ms, 0));
  if (count <= 0) return;
  if ((fds[0].revents & POLLIN) != 0) DrainTermSignalFd();
  if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) HungUp();
  input_ready = (fds[1].revents & POLLIN) != 0;
}

bool TerminalConsole::DrainInput(std::deque<PcKey>& keys) {
  // While the size message shows, the game behind it sees no key: it is just as it was when the
  // terminal grows again.
  std::deque<PcKey> decoded;
  const auto deliver = [&] {
    if (!too_small_) keys.insert(keys.end(), decoded.begin(), decoded.end());
    decoded.clear();
  };
  bool any = TakeAnswer(false);
  // The answer may still be on its way: the keys typed meanwhile wait behind it.
  if (reordering_answer_.Pending()) return any;
  nodelay(stdscr, TRUE);
  for (;;) {
    const int code = getch();
    if (code == ERR) {
      if (!decoder_.Pending()) break;
      // An Esc or half a sequence: give the rest a moment to come before it counts as itself.
      timeout(kEscDelayMs);
      const int more = getch();
      nodelay(stdscr, TRUE);
      if (more == ERR) {
        decoder_.Flush(decoded);
        deliver();
        break;
      }
      any = true;
      decoder_.Feed(more, decoded);
      deliver();
      continue;
    }
    any = true;
    if (code == KEY_RESIZE) {
      Draw(true);
      continue;
    }
    decoder_.Feed(code, decoded);
    deliver();
  }
  return any;
}

void TerminalConsole::WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) {
  CheckSignals();
  if (!keys.empty() || !taken_) return;
  const long long deadline = TermNowMs() + timeout_ms;
  for (;;) {
    if (DrainInput(keys)) empty_reads_ = 0;
    if (!keys.empty()) return;
    const long long left = deadline - TermNowMs();
    if (left <= 0) return;
    long long until = std::min<long long>(left, UntilBlinkChange());
    if (reordering_answer_.Pending()) {
      until = std::min(until, std::max(reordering_answer_.DeadlineMs() - TermNowMs(), 0LL));
    }
    bool input_ready = false;
    WaitFor(static_cast<int>(until), true, input_ready);
    CheckSignals();
    if (BlinkOff() != last_blink_off_) Draw(false);
    if (input_ready) {
      if (DrainInput(keys)) {
        empty_reads_ = 0;
      } else if (++empty_reads_ >= kEmptyReadsForHangup) {
        HungUp();  // input ready and nothing to read: the other end of the terminal is closed
      }
      if (!keys.empty()) return;
    }
  }
}

void TerminalConsole::CollectKeys(std::deque<PcKey>& keys) {
  CheckSignals();
  if (taken_ && DrainInput(keys)) empty_reads_ = 0;
}

void TerminalConsole::Sleep(int milliseconds) {
  const long long deadline = TermNowMs() + milliseconds;
  for (;;) {
    CheckSignals();
    const long long left = deadline - TermNowMs();
    if (left <= 0) return;
    bool input_ready = false;
    WaitFor(static_cast<int>(std::min<long long>(left, UntilBlinkChange())), false, input_ready);
    if (BlinkOff() != last_blink_off_) Draw(false);
  }
}
