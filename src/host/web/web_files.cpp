// The DOS files' operating system calls on the page: the game's folder lies in the program's own
// memory, and the page puts the game's files into it before each game (page.js, prepareFiles).
// No file system of the browser's runtime is started for the game: its script and its start were
// a good part of the page's time to its first screen on a slow machine. Chosen by the build for the
// platform's library (ZIMRONA_OS_FILES), in standard C++; the environment is the page's.
#include "host/web/private/web_files.h"

#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/os_files.h"

namespace {

std::map<std::string, std::string> files;  // by their whole path
std::set<std::string> folders{"/"};
std::string current = "/";

struct OpenFile {
  std::string bytes;  // as the file was when it was opened
  std::size_t at = 0;
  bool open = false;
};
std::vector<OpenFile> handles;

// The path made whole, from the current folder: "." and ".." taken away, one "/" between names.
std::string WholePath(const std::string& path) {
  std::vector<std::string> names;
  const std::string full = !path.empty() && path[0] == '/' ? path : current + "/" + path;
  std::size_t from = 0;
  while (from <= full.size()) {
    std::size_t to = full.find('/', from);
    if (to == std::string::npos) to = full.size();
    const std::string name = full.substr(from, to - from);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    from = to + 1;
  }
  std::string whole;
  for (const std::string& name : names) whole += "/" + name;
  return whole.empty() ? "/" : whole;
}

// 0 when every folder above path is there; as POSIX says otherwise.
int FoldersAbove(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (files.count(folder) != 0) return ENOTDIR;
    if (folders.count(folder) == 0) return ENOENT;
  }
  return 0;
}

// The file open as handle, or nullptr.
OpenFile* Opened(int handle) {
  const auto index = static_cast<std::size_t>(handle - 3);
  if (handle < 3 || index >= handles.size() || !handles[index].open) return nullptr;
  return &handles[index];
}

void MakeFoldersAbove(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    folders.insert(path.substr(0, slash));
  }
}

}  // namespace

OsDrive OsDriveFolder(char drive) {
  // As on POSIX: drive W: may be put anywhere (the page puts it at its own folder).
  if (drive == 'W') return OsDrive{"ZIMRONA_DRIVE_W", "/mnt/w"};
  return OsDrive{nullptr, std::string("/mnt/") + static_cast<char>(drive | 0x20)};
}

std::string OsCurrentFolder() {
  return current;
}

int OsMakeDirectory(const std::string& path) {
  const std::string whole = WholePath(path);
  if (folders.count(whole) != 0 || files.count(whole) != 0) return EEXIST;
  if (const int error = FoldersAbove(whole); error != 0) return error;
  folders.insert(whole);
  return 0;
}

int OsOpenPlainFile(const std::string& path, int access, int& handle) {
  if (access < 0 || access > 2) return EINVAL;
  const std::string whole = WholePath(path);
  if (const int error = FoldersAbove(whole); error != 0) return error;
  if (folders.count(whole) != 0) return EACCES;  // a folder in the place of a game file
  const auto file = files.find(whole);
  if (file == files.end()) return ENOENT;
  std::size_t free = 0;
  while (free < handles.size() && handles[free].open) ++free;
  if (free == handles.size()) handles.emplace_back();
  handles[free] = OpenFile{file->second, 0, true};
  handle = static_cast<int>(free) + 3;  // after the standard streams, as a host's would be
  return 0;
}

int OsRead(int handle, void* buffer, std::size_t count, std::size_t& got) {
  got = 0;
  OpenFile* file = Opened(handle);
  if (file == nullptr) return EBADF;
  got = std::min(count, file->bytes.size() - file->at);
  file->bytes.copy(static_cast<char*>(buffer), got, file->at);
  file->at += got;
  return 0;
}

int OsClose(int handle) {
  OpenFile* file = Opened(handle);
  if (file == nullptr) return EBADF;
  *file = OpenFile{};
  return 0;
}

// The page's environment, asked for at the game's first look (page.js, environment) and kept: not
// the C library's, whose start at the program's start cost a slow machine's page 4 ms before the
// first screen, for variables the page does not have.
EM_JS(const char*, page_environment, (), { return Module.page.environment(); });

const char* const* OsEnvironmentBlock() {
  static const std::vector<const char*> block = [] {
    std::vector<const char*> strings;
    for (const char* at = page_environment(); *at != '\0'; at += std::strlen(at) + 1) {
      strings.push_back(at);
    }
    strings.push_back(nullptr);
    return strings;
  }();
  return block.data();
}

void WebPutFile(const std::string& path, std::string bytes) {
  const std::string whole = WholePath(path);
  MakeFoldersAbove(whole);
  folders.erase(whole);
  files[whole] = std::move(bytes);
}

void WebRemoveFile(const std::string& path) {
  files.erase(WholePath(path));
}

void WebChangeFolder(const std::string& path) {
  current = WholePath(path);
  MakeFoldersAbove(current + "/");
}
