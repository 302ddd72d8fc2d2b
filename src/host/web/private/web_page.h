// The calls between the program and its web page (page.js). The page calls in only to queue keys,
// run timer ticks and fill sound samples; the program's waits are the only places where the page
// gets its turn, and they go back to the browser through Asyncify.
#pragma once

#include <cstdint>
#include <string>

// Called by the console's waits: gives the page its turn for at most ms milliseconds, or until a
// key arrives when wake_on_key, or until a new start is asked for. Never from inside a call of the
// page's (PageCall): such a wait would break the program, so it stops it with a message instead.
void PageWait(int ms, bool wake_on_key);
// Called by the page's clock as it starts: how soon, at each wait, the page's timer must run the
// ticks. Until then the page runs them rarely.
void PageSetTimerPeriod(int (*period_ms)());

// Held by every function the page calls (keys, the timer, the sound): while one runs, no wait may
// begin.
class PageCall {
 public:
  PageCall();
  ~PageCall();
  PageCall(const PageCall&) = delete;
  PageCall& operator=(const PageCall&) = delete;
};
// Called by the console: pixel rows first to end (exclusive) of the picture may have changed; the
// page is given the rectangle of the pixels that did.
void PageShowPicture(const std::uint32_t* pixels, int first, int end);
// Called by the console with the cells it has just shown, for the page's test hook.
void PageShowCells(const std::uint8_t* cells, int columns, int cursor_column, int cursor_row,
                   bool cursor_visible);
// Called once before the first game: the keys the page hands the game by name, as a JSON object
// of the browser's key names, each with the character and the scan code it gives.
void PageSetNamedKeys(const std::string& keys);
// Called before each start: the game's folder as this game is to see it (the stories and teacher
// files that the page's folder gave, that were picked, or the bundled ones); the current folder.
void PagePrepareFiles();
// The page's end line and its hiding; message is the game's closing messages (UTF-8).
void PageGameStarted();
void PageGameEnded(const std::string& message);
// The page's clock in milliseconds.
double PageNowMs();
