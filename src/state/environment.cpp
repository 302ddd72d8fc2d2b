/*
 * Finds a variable by scanning the environment block for the first string that starts with the
 * prepared name.
 */
#include "state/environment.h"

#include <cstring>
#include <string>

#include "platform/environment.h"

Text GetEnvValue(std::string_view name) {
  std::string prepared;
  for (std::size_t i = 0; i < name.size() && i < 31; ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    prepared.push_back(c);
  }
  // With "=" in the comparison, a look-up of LIMKOS does not match an entry such as LIMKOS2=1.
  prepared.push_back('=');
  // An empty string ends the block: nothing after it is looked at.
  for (const char* const* entry = EnvironmentBlock();
       entry != nullptr && *entry != nullptr && **entry != '\0'; ++entry) {
    if (std::strncmp(*entry, prepared.c_str(), prepared.size()) == 0) {
      return Text(std::string_view(*entry + prepared.size()));
    }
  }
  return Text();
}

bool NetworkMode() {
  return !GetEnvValue("LIMKOS").empty();
}
