#include "platform/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/environment.h"

namespace {

std::string EnvironmentValue(std::string_view name) {
  for (const char* const* entry = EnvironmentBlock(); entry != nullptr && *entry != nullptr;
       ++entry) {
    std::string_view text(*entry);
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      return std::string(text.substr(name.size() + 1));
    }
  }
  return {};
}

// Opens a plain file and nothing else: a folder, a named pipe or a device in the place of a game
// file counts as access denied. The open itself does not wait, so a pipe nobody writes to cannot
// hold the game before its first screen. Gives the descriptor and fills `info`, or gives minus the
// DOS error.
int OpenPlainFile(const std::string& path, int access, struct stat& info) {
  const int fd = ::open(path.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -DosErrorFromErrno(errno);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return -kDosAccessDenied;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::string HostPathFromDos(std::string_view dos_name) {
  std::string path;
  std::string_view rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':') {
    const char drive = static_cast<char>(rest[0] & ~0x20);
    if (drive == 'W') {
      path = EnvironmentValue("ZIMRONA_DRIVE_W");
      if (path.empty()) path = "/mnt/w";
    } else {
      path = "/mnt/";
      path.push_back(static_cast<char>(drive | 0x20));
    }
    rest.remove_prefix(2);
    if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') path.push_back('/');
  }
  for (char c : rest) path.push_back(c == '\\' ? '/' : c);
  return path;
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
  const std::string path = HostPathFromDos(dos_name);
  if (::mkdir(path.c_str(), 0777) == 0) return kDosOk;
  return DosErrorFromErrno(errno);
}

int DosReadWholeFile(std::string_view dos_name, std::string& contents) {
  const std::string path = HostPathFromDos(dos_name);
  struct stat info {};
  const int fd = OpenPlainFile(path, O_RDONLY, info);
  if (fd < 0) return -fd;
  contents.clear();
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return kDosReadError;
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return kDosOk;
}

DosBlockFile::~DosBlockFile() {
  if (fd_ >= 0) ::close(fd_);
}

int DosBlockFile::Open(std::string_view dos_name, std::uint8_t open_mode) {
  if (fd_ >= 0) Close();
  const int access = open_mode & 0x07;
  int flags = 0;
  switch (access) {
    case 0:
      flags |= O_RDONLY;
      break;
    case 1:
      flags |= O_WRONLY;
      break;
    case 2:
      flags |= O_RDWR;
      break;
    default:
      return kDosInvalidAccessMode;
  }
  const std::string path = HostPathFromDos(dos_name);
  struct stat info {};
  const int fd = OpenPlainFile(path, flags, info);
  if (fd < 0) return -fd;
  if (access != 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(fd);
    return kDosAccessDenied;
  }
  fd_ = fd;
  return kDosOk;
}

int DosBlockFile::ReadExactly(void* buffer, std::size_t count) {
  if (fd_ < 0) return kDosReadError;
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fd_, out + done, count - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return kDosReadError;
    }
    if (got == 0) return kDosReadError;
    done += static_cast<std::size_t>(got);
  }
  return kDosOk;
}

int DosBlockFile::Close() {
  if (fd_ < 0) return kDosOk;
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? kDosOk : DosErrorFromErrno(errno);
}
