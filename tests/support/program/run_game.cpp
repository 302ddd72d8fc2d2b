/*
 * Runs the whole program inside the test process and builds the data files it reads. RunGame
 * replaces the process-wide state (backend, environment, timer, working folder), runs the main
 * loop, copies the results out and then puts back or clears what it replaced. The builders append
 * or set bytes step by step and return themselves, so calls can be chained.
 */
#include "support/program/run_game.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "host/headless/headless_host.h"
#include "platform/console_backend.h"
#include "platform/environment.h"
#include "platform/exit_chain.h"
#include "platform/pc_timer.h"
#include "shell/program.h"
#include "state/game_state.h"
#include "ui/visual_order.h"

GameRun RunGame(HeadlessConsole& console, const std::string& folder,
                const std::vector<std::string>& environment) {
  // The block holds pointers into the caller's strings and ends with a null pointer; both have to
  // stay alive until SetEnvironmentBlock(nullptr) below.
  std::vector<const char*> block;
  for (const auto& entry : environment) block.push_back(entry.c_str());
  block.push_back(nullptr);

  const auto previous_folder = std::filesystem::current_path();
  ConsoleBackend* previous_backend = CurrentConsoleBackend();
  SetConsoleBackend(&console);
  SetEnvironmentBlock(block.data());
  ResetAllRooms();
  // The tune player's ticks follow the console's virtual clock.
  UseManualTimer();
  console.SetTimeListener([](long long now_ms) { AdvanceManualTimerTo(now_ms); });
  std::filesystem::current_path(folder);

  GameRun run;
  HeadlessHost host(console);
  run.exit_code = RunOnHost(host, RunZimrona);
  // The last screen, the messages and the selections are global state, so they are copied before
  // the second ResetAllRooms().
  run.last = HeadlessConsole::Shot();
  run.shots = console.ShotsAtKeys();
  run.messages = ExitMessages();
  run.topic = SelectedTopic;
  run.passage = SelectedPassage;
  run.completion = SelectedCompletion;
  run.guesses = SelectedGuesses;
  run.sound_on = SoundOn;

  std::filesystem::current_path(previous_folder);
  console.SetTimeListener(nullptr);
  ResetAllRooms();
  UseManualTimer();
  SetEnvironmentBlock(nullptr);
  SetConsoleBackend(previous_backend);
  return run;
}

StoryFileBuilder& StoryFileBuilder::Topic(const std::string& title, int count) {
  bytes_ += "\xFE" + Heb(title) + "\xFE" + "      " + std::to_string(count) + "\r\n";
  return *this;
}

StoryFileBuilder& StoryFileBuilder::Passage(const std::string& title) {
  bytes_ += title.empty() ? std::string("\xFEP\r\n") : "\xFEP\xFE" + Heb(title) + "\r\n";
  return *this;
}

StoryFileBuilder& StoryFileBuilder::Line(const std::string& text) {
  bytes_ += Heb(text) + "\r\n";
  return *this;
}

namespace {
// Member 10 at offset 2 sets bit 2 of byte 3. The member is not checked: above 255 it would land
// in the set that follows.
void SetBit(std::string& bytes, int offset, int member) {
  bytes[static_cast<std::size_t>(offset + member / 8)] =
      static_cast<char>(bytes[static_cast<std::size_t>(offset + member / 8)] | (1 << (member % 8)));
}
}  // namespace

TeacherFileBuilder& TeacherFileBuilder::Topic(int t) {
  SetBit(bytes, 2, t);
  return *this;
}
TeacherFileBuilder& TeacherFileBuilder::Passage(int t, int p) {
  // Each topic's passages take 32 bytes after the topic set, so topic 1 starts at byte 34. Topic
  // 20 ends at 673, just before the completions at 674; topic 0 would hit the topic set itself.
  SetBit(bytes, 2 + 32 * t, p);
  return *this;
}
TeacherFileBuilder& TeacherFileBuilder::Completion(int c) {
  SetBit(bytes, 674, c);
  return *this;
}
TeacherFileBuilder& TeacherFileBuilder::Guesses(int g) {
  SetBit(bytes, 706, g);
  return *this;
}
