#include "platform/environment.h"

#include <unistd.h>

namespace {
const char* const* test_block = nullptr;
}

const char* const* EnvironmentBlock() {
  return test_block != nullptr ? test_block : environ;
}

void SetEnvironmentBlock(const char* const* block) {
  test_block = block;
}
