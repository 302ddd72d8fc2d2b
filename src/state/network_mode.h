// Network mode and the game's look-up of environment variables.
#pragma once

#include <string_view>

#include "state/fixed_text.h"

// The value of a variable by the environment's one look-up rule (platform/environment.h), as a
// text of at most 255 characters. Empty when no string matches.
Text GetEnvValue(std::string_view name);
// LIMKOS has a non-empty value.
bool NetworkMode();
