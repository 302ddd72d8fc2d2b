#include "support/program/run_game.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/console_backend.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "shell/program.h"

GameRun RunGame(HeadlessConsole& console, const std::string& folder,
                const std::vector<std::string>& environment) {
  std::vector<const char*> block;
  for (const auto& entry : environment) block.push_back(entry.c_str());
  block.push_back(nullptr);

  const auto previous_folder = std::filesystem::current_path();
  ConsoleBackend* previous_backend = CurrentConsoleBackend();
  SetConsoleBackend(&console);
  SetEnvironmentBlock(block.data());
  ResetAllRooms();
  std::filesystem::current_path(folder);

  GameRun run;
  run.exit_code = RunZimrona();
  run.last = HeadlessConsole::Shot();
  run.shots = console.ShotsAtKeys();
  run.messages = ExitMessages();

  std::filesystem::current_path(previous_folder);
  ResetAllRooms();
  SetEnvironmentBlock(nullptr);
  SetConsoleBackend(previous_backend);
  return run;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zimrona-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const {
  const std::string full = path_ + "/" + name;
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  std::ofstream out(full, std::ios::binary);
  out << bytes;
  return full;
}
