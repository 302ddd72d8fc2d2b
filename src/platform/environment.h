// The process environment block: strings "NAME=value" in order, as the game's environment look-up
// walks them.
#pragma once

// The block in use: the real environment, or the one a test put in its place. Ends at nullptr.
const char* const* EnvironmentBlock();
// Called by tests; nullptr goes back to the real environment. The block is not copied.
void SetEnvironmentBlock(const char* const* block);
