/*
 * Replaces a file by filling a temporary one in the same folder and renaming it over the target,
 * so the old contents stay in place until the new ones are complete. One flag gathers the failures
 * and decides between renaming and removing the temporary file. Folder creation and the check for
 * root are single system calls or a pair.
 */
#include "host/posix/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The process's file creation mask, which a new file's permissions obey.
mode_t Umask() {
  // The mask can be read only by setting it, so it is put straight back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

bool WriteFileSafely(const std::string& path, const std::string& contents,
                     std::optional<unsigned> forced_mode) {
  std::error_code error;
  fs::path target = path;
  if (fs::is_symlink(target, error)) {
    // Renaming over the link would replace the link itself, not its target.
    const fs::path resolved = fs::weakly_canonical(target, error);
    if (error) return false;
    target = resolved;
  }
  std::string temporary = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  const auto old = fs::status(target, error);
  const mode_t mode = forced_mode       ? static_cast<mode_t>(*forced_mode)
                      : fs::exists(old) ? static_cast<mode_t>(old.permissions())
                                        : 0666 & ~Umask();
  bool written = ::fchmod(fd, mode) == 0;
  for (std::size_t done = 0; written && done < contents.size();) {
    const ssize_t put = ::write(fd, contents.data() + done, contents.size() - done);
    if (put < 0 && errno == EINTR) continue;
    written = put > 0;
    if (written) done += static_cast<std::size_t>(put);
  }
  // The close comes first in the condition so that it runs even after a failed write.
  written = ::close(fd) == 0 && written;
  if (written) {
    fs::rename(temporary, target, error);
    written = !error;
  }
  if (!written) fs::remove(temporary, error);
  return written;
}

bool MakeFolderWithMode(const std::string& path, unsigned mode) {
  // The mask cuts mkdir's mode: under 022, 0777 becomes 0755 until chmod sets it in full.
  return ::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0 &&
         ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool RunByRoot() {
  return ::geteuid() == 0;
}
