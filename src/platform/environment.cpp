/*
 * Finds a variable by walking the block in order, taking the test's block while one is set and the
 * system's otherwise.
 */
#include "platform/environment.h"

#include <cstring>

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

std::string EnvironmentValue(std::string_view name) {
  std::string prepared;
  for (std::size_t i = 0; i < name.size() && i < 31; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    prepared.push_back(c);
  }
  // With the "=" in the prefix, PATH cannot match "PATHEXT=...", and whatever follows the prefix
  // is the value.
  prepared.push_back('=');
  for (const char* const* entry = EnvironmentBlock();
       entry != nullptr && *entry != nullptr && **entry != '\0'; ++entry) {
    if (std::strncmp(*entry, prepared.c_str(), prepared.size()) == 0) {
      return std::string(*entry + prepared.size());
    }
  }
  return {};
}
