// A folder of a test's own under the system's temporary folder, and a way to stand in it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh, empty folder, removed with everything in it when the object goes. Permissions a test
// took away inside it are given back first, so the removal never fails on them.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The full path of a name inside the folder.
  std::string operator/(std::string_view name) const;
  // Writes a file (binary), making the folders on its way; returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // Copies a file of the source tree (a path from its top) into the folder under the same name.
  std::string CopyFromSource(std::string_view source_path) const;

 private:
  std::string path_;
};

// Makes a folder the current one for the life of the object, and the earlier one again after.
class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& path);
  ~CurrentFolder();
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

 private:
  std::filesystem::path previous_;
};
