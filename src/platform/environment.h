// The process environment block: strings "NAME=value" in order, as the game's environment look-up
// walks them.
#pragma once

#include <string>
#include <string_view>

// The block in use: the real environment, or the one a test put in its place. Ends at nullptr.
const char* const* EnvironmentBlock();
// Called by tests; nullptr goes back to the real environment. The block is not copied.
void SetEnvironmentBlock(const char* const* block);

// The one look-up of a variable, for the game and for its hosts alike: the name's first 31
// characters, a-z upper-cased, then "="; the first string of the block that begins with exactly
// that wins. An empty string ends the block, as the old environment block did: nothing after it is
// looked at. Empty when no string matches.
std::string EnvironmentValue(std::string_view name);
