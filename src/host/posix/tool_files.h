// The teachers' tools' dealings with the operating system: replacing a whole file so that a failed
// write never leaves half of it, a folder with exact permissions, and whether root runs them.
#pragma once

#include <optional>
#include <string>

// Writes beside the file and renames over it. A link is followed, so that a file linked to a
// shared one changes the shared one; the new file keeps the old one's permissions, or takes
// forced_mode (a new file's otherwise obey the process's creation mask), and is made under a fresh
// name nobody could have prepared. False when anything failed; the file is then as it was.
bool WriteFileSafely(const std::string& path, const std::string& contents,
                     std::optional<unsigned> forced_mode = std::nullopt);
// Makes a folder with exactly these permissions, whatever the creation mask; false when it cannot.
bool MakeFolderWithMode(const std::string& path, unsigned mode);
// The tool runs as root.
bool RunByRoot();
