/*
 * Gives a test a directory of its own and a scoped change of the working directory. The
 * constructor stores the created path, the writing and copying methods build on it, and the
 * destructor deletes the tree. A CurrentFolder declared after its TempFolder is destroyed first,
 * so the process has left the folder before it goes.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "zimrona-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the pattern must be a writable string.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Each folder is opened up before the walk goes into it.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows a symbolic link, so links are skipped to leave folders outside
    // the tree alone.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::string TempFolder::operator/(std::string_view name) const {
  return (fs::path(path_) / name).string();
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const fs::path full = fs::path(path_) / name;
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << bytes;
  return full.string();
}

std::string TempFolder::CopyFromSource(std::string_view source_path) const {
  const fs::path source = fs::path(ZIMRONA_SOURCE_DIR) / source_path;
  const fs::path target = fs::path(path_) / source.filename();
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  return target.string();
}

CurrentFolder::CurrentFolder(const std::string& path) : previous_(fs::current_path()) {
  fs::current_path(path);
}

CurrentFolder::~CurrentFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
}
