// The DOS file calls the game was written for, over the operating system's files (os_files.h).
// DOS names are mapped to host paths: a drive letter is the folder the host gives it
// ("W:\qelt\heb\teacher.def" lies in drive W:'s folder), and backslashes become folder
// separators. Errors are the run time's numbers, which the game shows and uses as exit codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/exit_chain.h"

enum DosError : int {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidAccessMode = 12,
  kDosReadError = 100,
};

// DOS open modes of the teacher file: read-write with compatibility sharing, read-only deny none.
inline constexpr std::uint8_t kOpenReadWrite = 2;
inline constexpr std::uint8_t kOpenReadOnlyDenyNone = 0x40;

// The host path of a DOS name; names without a drive stay relative to the current folder.
std::string HostPathFromDos(std::string_view dos_name);
// The current folder, as the host names it, for messages about the game's files.
std::string DosCurrentFolder();
// The run-time error number for an errno value.
int DosErrorFromErrno(int errno_value);
// A short English reason for a run-time error number ("no such file", "access denied").
const char* DosErrorReason(int dos_error);

// Creates a folder; returns a DosError (an existing folder is kDosAccessDenied, as on DOS).
int DosMakeDirectory(std::string_view dos_name);

// Reads a whole file into memory; returns a DosError.
int DosReadWholeFile(std::string_view dos_name, std::string& contents);

// A file opened for block reading in a DOS open mode. The access part of the mode decides the
// host open: 0 read-only, 1 write-only, 2 read-write; sharing bits have no meaning here. A file
// whose write bits are all cleared counts as read-only, like a file with the DOS read-only
// attribute, so read-write opens of it are refused even for the superuser.
class DosBlockFile {
 public:
  DosBlockFile() : on_halt_([](void* self) { static_cast<DosBlockFile*>(self)->Close(); }, this) {}
  DosBlockFile(const DosBlockFile&) = delete;
  DosBlockFile& operator=(const DosBlockFile&) = delete;
  ~DosBlockFile();

  int Open(std::string_view dos_name, std::uint8_t open_mode);
  // Reads exactly count bytes; a short file gives kDosReadError.
  int ReadExactly(void* buffer, std::size_t count);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  HaltCleanup on_halt_;  // a halt from inside the file's scope still closes it
};
