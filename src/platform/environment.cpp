#include "platform/environment.h"

#include "platform/os_files.h"

namespace {
const char* const* test_block = nullptr;
}

const char* const* EnvironmentBlock() {
  return test_block != nullptr ? test_block : OsEnvironmentBlock();
}

void SetEnvironmentBlock(const char* const* block) {
  test_block = block;
}
