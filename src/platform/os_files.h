// The operating system under the DOS files and the environment block: the few calls the stand-ins
// need. The build chooses the file that fills them in (src/host/posix/posix_files.cpp: POSIX calls,
// which the browser's runtime offers too), and compiles it into the platform's library. Paths are
// the host's; results are errno values, 0 for success.
#pragma once

#include <cstddef>
#include <string>

// Where a DOS drive (its letter in upper case) lies: the host's policy. The folder that the
// environment variable named here gives (none: nullptr), or else the folder given here; either
// without a separator at its end.
struct OsDrive {
  const char* variable = nullptr;
  std::string folder;
};
OsDrive OsDriveFolder(char drive);
// The current folder; "." when it cannot be named.
std::string OsCurrentFolder();
// Creates a folder.
int OsMakeDirectory(const std::string& path);
// Opens a plain file and nothing else: a folder, a named pipe or a device in the place of a game
// file gives EACCES. The open does not wait, so a pipe nobody writes to cannot hold the game.
// access is 0 read-only, 1 write-only, 2 read-write; a file whose write bits are all cleared is
// refused for writing with EACCES, even to the superuser. Sets handle on success.
int OsOpenPlainFile(const std::string& path, int access, int& handle);
// Reads up to count bytes, retrying interrupted reads; got is 0 at the end of the file.
int OsRead(int handle, void* buffer, std::size_t count, std::size_t& got);
int OsClose(int handle);
// The process's own environment, "NAME=value" strings ending at nullptr.
const char* const* OsEnvironmentBlock();
