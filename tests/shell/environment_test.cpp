// The game's look-up of environment variables, over blocks put in place of the real one.
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/network_mode.h"

namespace {

// Each case puts its own block in place and asks for limkos in lower case, though the entries
// spell it LIMKOS. An entry that follows an empty string must stay unfound.
TEST(EnvironmentLookUp, StopsAtTheEmptyStringThatEndsTheBlock) {
  struct Case {
    const char* name;
    std::vector<const char*> block;
    const char* value;
  };
  const Case cases[] = {
      {"an empty string ends the block", {"PATH=/bin", "", "LIMKOS=after"}, ""},
      {"an entry before the empty string counts", {"LIMKOS=before", "", "LIMKOS=after"}, "before"},
      {"an empty block", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> block = c.block;
    block.push_back(nullptr);
    SetEnvironmentBlock(block.data());
    EXPECT_EQ(GetEnvValue("limkos").view(), c.value);
    // The block's pointers live in the local vector, so it is taken out before that vector is
    // destroyed.
    SetEnvironmentBlock(nullptr);
  }
}

}  // namespace
