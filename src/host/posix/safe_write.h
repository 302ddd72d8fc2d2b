// Replacing a whole file so that a failed write never leaves half of it, for the teachers' tools.
#pragma once

#include <string>

// Writes beside the file and renames over it. A link is followed, so that a file linked to a
// shared one changes the shared one; the new file keeps the old one's permissions (a new file's
// obey the process's creation mask) and is made under a fresh name nobody could have prepared.
// False when anything failed; the file is then as it was.
bool WriteFileSafely(const std::string& path, const std::string& contents);
