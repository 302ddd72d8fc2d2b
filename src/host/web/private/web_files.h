// The game's folder in the program's memory (web_files.cpp), as the page fills it: a file put in
// (the folders above it made as needed), taken away, and the current folder. Paths are the host's,
// from the current folder where they do not begin with "/".
#pragma once

#include <string>

void WebPutFile(const std::string& path, std::string bytes);
void WebRemoveFile(const std::string& path);
void WebChangeFolder(const std::string& path);
