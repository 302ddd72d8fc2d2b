// A window drawn over a screen (a list, the help, the quit question) keeps a copy of the cells it
// covers in a heap block and puts them back when it closes, instead of redrawing what was there.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/crt.h"

class SavedScreen {
 public:
  SavedScreen() : block_(new std::uint8_t[kScreenMemoryBytes]) {
    std::memcpy(block_.get(), ScreenMemory, kScreenMemoryBytes);
  }
  ~SavedScreen() { std::memcpy(ScreenMemory, block_.get(), kScreenMemoryBytes); }
  SavedScreen(const SavedScreen&) = delete;
  SavedScreen& operator=(const SavedScreen&) = delete;

 private:
  std::unique_ptr<std::uint8_t[]> block_;
};
