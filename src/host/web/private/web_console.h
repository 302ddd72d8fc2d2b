// The text screen on the web page: the cells drawn by the video card onto the page's canvas, keys
// from the page's key handlers, waits that give the browser its turn.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/console_backend.h"
#include "platform/video_card.h"

class WebConsole : public ConsoleBackend {
 public:
  void Present(const ScreenView& view) override;
  void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) override;
  void CollectKeys(std::deque<PcKey>& keys) override;
  void Sleep(int milliseconds) override;
  // The page's bell is silent, and must never wait: a character put on the screen is built not to.
  void Beep() override {}

  // Called by the page's key handlers: only queues, every key; the screen unit's buffer decides
  // which it keeps, as in every host.
  void QueueKey(PcKey key);
  // Called by the page when the game is to start afresh (new files were picked): the game's next
  // wait ends it.
  void AskRestart() { restart_asked_ = true; }
  // Read and cleared by the page's main loop.
  bool TakeRestart();
  // Called between games: waits, giving the browser its turn, until a key comes or a new start is
  // asked for; the key is used up.
  void WaitForAnyKey();
  // Drops the keys typed for the game before.
  void DropKeys() { queued_.clear(); }
  // The picture as the canvas shows it: the video card's, drawn at the last Present or blink.
  const std::uint32_t* Pixels() const { return card_.Pixels(); }

 private:
  // Draws the last view again at the blink phase of now.
  void Redraw();
  // Waits ms, redrawing as the blinking turns; keys only queue meanwhile.
  void WaitWithBlink(int ms);
  // How long the picture stays as it is: until the blinking turns, or long when nothing blinks.
  int MsUntilRedraw(long long now) const;
  // A new start ends the game from its wait.
  void HaltOnRestart() const;
  // The keys typed since the last look go to keys, in order.
  void HandOverKeys(std::deque<PcKey>& keys);

  static constexpr int kNoBlinkMs = 60000;
  std::deque<PcKey> queued_;
  bool restart_asked_ = false;
  // The video card holds the one copy of the screen: view_ is the program's screen until it is
  // drawn, the card's copy of it from then on. The canvas starts black, as a blank screen: the
  // game's first wait, on the blank screen a text mode's set leaves, draws nothing.
  VideoCard card_{VideoCard::Start::kBlankShown};
  ScreenView view_{nullptr, 80, kVideoRows, 1, 1, true};
  bool shown_ = false;
};

// The console of the page, for the key handlers and the main loop.
WebConsole& PageConsole();
// The keys the page hands over by name, for PageSetNamedKeys.
std::string PageNamedKeys();
