// The game's look-up of environment variables.
#pragma once

#include <string_view>

#include "state/fixed_text.h"

// The value of a variable: the name's first 31 characters, a-z upper-cased, then "="; the first
// string of the environment block that begins with exactly that wins. Empty when none does.
Text GetEnvValue(std::string_view name);
// LIMKOS has a non-empty value.
bool NetworkMode();
