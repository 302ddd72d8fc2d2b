// The DOS files' operating system calls, on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/os_files.h"

OsDrive OsDriveFolder(char drive) {
  // Drive W: (the school's network drive) may be put anywhere; the others lie under /mnt.
  if (drive == 'W') return OsDrive{"ZIMRONA_DRIVE_W", "/mnt/w"};
  // Bit 0x20 turns an ASCII capital into its small letter: 'C' (0x43) becomes 'c' (0x63), giving
  // /mnt/c.
  return OsDrive{nullptr, std::string("/mnt/") + static_cast<char>(drive | 0x20)};
}

std::string OsCurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string(".") : folder.string();
}

int OsMakeDirectory(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int OsOpenPlainFile(const std::string& path, int access, int& handle) {
  int flags = O_RDONLY;
  if (access == 1) flags = O_WRONLY;
  if (access == 2) flags = O_RDWR;
  // O_NONBLOCK keeps the open from hanging on a pipe without a partner, and O_NOCTTY keeps a
  // terminal from becoming the process's controlling one. What was opened is checked afterwards on
  // the descriptor itself, so a path changed meanwhile cannot mislead the check.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return EACCES;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Root may open a file for writing whatever its permissions, so a file without a single write
  // bit is refused here.
  if (access != 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    ::close(fd);
    return EACCES;
  }
  handle = fd;
  return 0;
}

int OsRead(int handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::read(handle, buffer, count);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    // A read broken off by a signal is tried again; success with got at 0 means the end of the
    // file.
    if (errno != EINTR) return errno;
  }
}

int OsClose(int handle) {
  return ::close(handle) == 0 ? 0 : errno;
}

const char* const* OsEnvironmentBlock() {
  return environ;
}
