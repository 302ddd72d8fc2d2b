// The window console: the video card draws the cells, SDL shows them in a window's own pixels (its
// surface) and hands over the keys; every wait is SDL_WaitEventTimeout, so an idle game sleeps.
// Opening and closing the window are in window_setup.cpp; its events in window_events.cpp; full
// screen in window_full_screen.cpp; the waits in window_waits.cpp; the colours, the scaling and
// the changed rows in window_pixels.cpp; a frame in window_frame.cpp, its timing log in
// window_timing_log.cpp and its cells for the tests in screen_dump.cpp; the end messages in
// window_end_messages.cpp; the window's pieces for the hosts' runner in window_host.cpp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "host/sdl/sdl_library.h"
#include "platform/console_backend.h"
#include "platform/crt.h"
#include "platform/picture_scale.h"
#include "platform/video_card.h"

// The window opens at this scale when the screen has room for it, else at the largest size that
// fits.
inline constexpr int kFirstScale = 2;
// Room left for the window's frame and the desktop's bars when the first scale is chosen.
inline constexpr int kFrameAllowance = 64;
// A wait while nothing blinks has no bound of its own: an end signal wakes it through an event
// (SetEndSignalWaker), a key or the window's own events through SDL.
inline constexpr int kNoBlinkMs = 1 << 30;
// A start-up that takes longer than this shows the blank window meanwhile.
inline constexpr int kLongestHiddenMs = 1000;

class WindowConsole : public ConsoleBackend {
 public:
  // Before Open: how the picture fills the window.
  void SetScaleMode(ScaleMode mode) { scale_mode_ = mode; }
  bool Open(std::string& error);
  void Close();
  // True while the program runs: only then may a closed window or a signal halt it.
  void SetRunning(bool running) { running_ = running; }
  int EndCode() const { return end_code_; }

  // After the program: true while the window is there to show the end messages (not closed, the
  // display not lost, no end signal).
  bool CanShowMessages() const;
  // Shows the messages as the old text screen showed what a program printed as it ended (grey on
  // black from the top, the cursor below them), until a key, the window's close or an end signal.
  void ShowMessagesUntilKey(const std::vector<std::string>& messages);

  void Present(const ScreenView& view) override;
  void WaitForKeys(std::deque<PcKey>& keys, int timeout_ms) override;
  void CollectKeys(std::deque<PcKey>& keys) override;
  void Sleep(int milliseconds) override;

 private:
  // Waits up to timeout_ms for an event, then handles every event that is there.
  void Wait(int timeout_ms);
  void Handle(const SDL_Event& event);
  // After keys were decoded into typed_ (which held `before` keys): the timing of the first.
  void KeysTyped(std::size_t before);
  void End(int code);
  void CheckSignals();
  void ToggleFullScreen();
  int UntilBlinkChange() const;
  // Draws what changed since the last frame, if anything did.
  void Draw();
  // Shows the window once the game's screen is no longer blank (or at the latest after
  // kLongestHiddenMs). The game builds its first screen behind two pauses and throws away the keys
  // typed meanwhile; a window shown blank then would lose a key typed the moment it appears.
  void ShowWhenReady();
  bool Layout();
  // Draws the changed text rows (bit r for row r + 1) into the window's pixels and notes the
  // parts of the window they cover, for UpdateRows.
  void Blit(std::uint32_t rows);
  // A surface of another kind than four 8-bit channels (rare): drawn beside it, SDL converts.
  void BlitConverted();
  void UpdateRows();
  // The frame's records, when the environment asks for them.
  void OpenTimingLog();
  void CloseTimingLog();
  void LogFrame(long long drawn_from, long long drawn, bool key_answered);
  void DumpFrame(const BlinkPhase& phase);

  const SdlLibrary* sdl_ = nullptr;
  SDL_Window* window_ = nullptr;
  // The window's pixels; SDL makes new ones when the window's size changes.
  SDL_Surface* surface_ = nullptr;
  bool layout_stale_ = true;
  bool update_all_ = true;
  ScaleMode scale_mode_ = ScaleMode::kSharp;
  // Where the picture lies in the window, and its drawing at that size.
  PicturePlace place_;
  PictureScaler scaler_;
  int windowed_width_ = 0, windowed_height_ = 0;  // the size before full screen
  // The surface's pixel for each colour of the palette, by the top two bits of red, green and blue
  // (each colour's components are 00, 55, AA or FF, so these tell them apart).
  std::array<std::uint32_t, 64> mapped_{};
  // The surface has four 8-bit channels, which the scaler blends in place.
  bool blends_in_place_ = true;
  // The video card's picture in the surface's pixels (or, for a converted surface, the picture
  // at its size in RGBA bytes).
  std::vector<std::uint32_t> mapped_picture_, converted_;
  // The parts of the window the last Blit drew.
  std::array<SDL_Rect, kVideoRows> changed_{};
  int changed_count_ = 0;

  // The video card holds the one copy of the screen: view_ is the program's screen until the next
  // frame is drawn, the card's copy of it from then on.
  VideoCard card_;
  ScreenView view_{nullptr, 80, kVideoRows, 1, 1, false};
  bool have_view_ = false;
  long long blink_start_ms_ = 0;
  long long opened_ms_ = 0;
  bool shown_ = false;
  // Keys that came while the program slept, for its next look.
  std::deque<PcKey> typed_;
  bool running_ = false;
  bool closed_ = false;
  int end_code_ = 0;

  // For the benchmarks and the tests, when the environment asks: a line for each frame and for
  // each key's time to its frame (ZIMRONA_TIMING_LOG), and the cells of each frame
  // (ZIMRONA_SCREEN_DUMP).
  std::FILE* timing_log_ = nullptr;
  long long key_ns_ = -1;
  std::string dump_path_;
  std::uint32_t frames_ = 0;
};
