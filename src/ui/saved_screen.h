// A window drawn over a screen (a list, the help, the quit question, the end menu, the replay
// question) keeps a copy of the cells it covers in a heap block and puts them back when it closes,
// instead of redrawing what was there.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/crt.h"
#include "platform/exit_chain.h"

class SavedScreen {
 public:
  SavedScreen()
      : block_(std::make_unique<std::uint8_t[]>(kScreenMemoryBytes)),
        on_halt_([](void* self) { static_cast<SavedScreen*>(self)->Restore(); }, this) {
    std::memcpy(block_.get(), ScreenMemory, kScreenMemoryBytes);
  }
  // The cells go back when the window closes, also when the program ends from inside it.
  ~SavedScreen() { Restore(); }
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

  // Puts the cells back now, for a window that must be gone before what its answer does next (the
  // end menu's leaving clears the screen afterwards); the end of the object then does nothing.
  void Restore() {
    if (!block_) return;
    std::memcpy(ScreenMemory, block_.get(), kScreenMemoryBytes);
    block_.reset();
  }

 private:
  std::unique_ptr<std::uint8_t[]> block_;
  HaltCleanup on_halt_;
};
