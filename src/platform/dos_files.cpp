/*
 * Turns DOS names into host paths and errno values into DOS error numbers around the calls of
 * os_files.h. Names pass through HostPathFromDos before any file is opened or folder made;
 * failures there come back through DosErrorFromErrno, while a failed or short read gives
 * kDosReadError directly. DosBlockFile keeps its handle in fd_, where -1 means closed, so
 * ReadExactly needs a successful Open first.
 */
#include "platform/dos_files.h"

#include <cerrno>

#include "platform/environment.h"
#include "platform/os_files.h"

std::string HostPathFromDos(std::string_view dos_name) {
  std::string path;
  std::string_view rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':') {
    // Clearing bit 0x20 upper-cases a letter, so "w:" and "W:" find the same drive.
    const OsDrive drive = OsDriveFolder(static_cast<char>(rest[0] & ~0x20));
    if (drive.variable != nullptr) path = EnvironmentValue(drive.variable);
    if (path.empty()) path = drive.folder;
    rest.remove_prefix(2);
    // "W:a.txt" gets the separator it lacks and lies directly in the drive's folder; "W:" alone
    // stays the folder itself.
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') path.push_back('/');
  }
  for (char c : rest) path.push_back(c == '\\' ? '/' : c);
  return path;
}

std::string DosCurrentFolder() {
  return OsCurrentFolder();
}

int DosErrorFromErrno(int errno_value) {
  switch (errno_value) {
    case 0:
      return kDosOk;
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case EISDIR:
      return kDosAccessDenied;
    default:
      return kDosReadError;
  }
}

const char* DosErrorReason(int dos_error) {
  switch (dos_error) {
    case kDosOk:
      return "no error";
    case kDosFileNotFound:
      return "no such file";
    case kDosPathNotFound:
      return "no such folder";
    case kDosTooManyOpenFiles:
      return "too many open files";
    case kDosAccessDenied:
      return "access denied";
    case kDosInvalidAccessMode:
      return "invalid file access mode";
    case kDosReadError:
      return "read error";
    default:
      return "I/O error";
  }
}

int DosMakeDirectory(std::string_view dos_name) {
  return DosErrorFromErrno(OsMakeDirectory(HostPathFromDos(dos_name)));
}

int DosReadWholeFile(std::string_view dos_name, std::string& contents) {
  int handle = -1;
  if (const int error = OsOpenPlainFile(HostPathFromDos(dos_name), 0, handle); error != 0) {
    return DosErrorFromErrno(error);
  }
  // Cleared only once the file is open: a failed open leaves the caller's string alone, a failed
  // read leaves the part read so far.
  contents.clear();
  char buffer[16384];
  for (;;) {
    std::size_t got = 0;
    if (OsRead(handle, buffer, sizeof buffer, got) != 0) {
      OsClose(handle);
      return kDosReadError;
    }
    if (got == 0) break;
    contents.append(buffer, got);
  }
  OsClose(handle);
  return kDosOk;
}

DosBlockFile::~DosBlockFile() {
  if (fd_ >= 0) OsClose(fd_);
}

int DosBlockFile::Open(std::string_view dos_name, std::uint8_t open_mode) {
  if (fd_ >= 0) Close();
  // The low three bits are the access: 0x40 gives 0, read-only, and 3 to 7 are refused.
  const int access = open_mode & 0x07;
  if (access > 2) return kDosInvalidAccessMode;
  int handle = -1;
  if (const int error = OsOpenPlainFile(HostPathFromDos(dos_name), access, handle); error != 0) {
    return DosErrorFromErrno(error);
  }
  fd_ = handle;
  return kDosOk;
}

int DosBlockFile::ReadExactly(void* buffer, std::size_t count) {
  if (fd_ < 0) return kDosReadError;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    std::size_t got = 0;
    if (OsRead(fd_, out + done, count - done, got) != 0 || got == 0) return kDosReadError;
    done += got;
  }
  return kDosOk;
}

int DosBlockFile::Close() {
  if (fd_ < 0) return kDosOk;
  const int result = OsClose(fd_);
  // Forgotten even when the close fails, so a later call from a halt or the destructor does not
  // close the handle twice.
  fd_ = -1;
  return DosErrorFromErrno(result);
}
