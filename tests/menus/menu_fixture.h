// A fresh game state, teacher sets and story tables for each menu test, a small story file built
// from titles, and readers for what the shots show.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menu_keys.h"
#include "music/tune_player.h"
#include "platform/crt.h"
#include "state/game_state.h"
#include "stories/story_index.h"
#include "stories/story_store.h"
#include "support/headless.h"
#include "support/key_script.h"
#include "teacher/teacher_settings.h"
#include "ui/keys.h"

struct StoryTopic {
  std::string title;
  std::vector<std::string> passages;
};

class MenuTest : public ::testing::Test {
 protected:
  MenuTest() { ResetRooms(); }
  ~MenuTest() override { ResetRooms(); }

  static void ResetRooms() {
    ResetGameState();
    ResetTeacherSettings();
    ResetStoryIndex();
    ResetStoryStore();
    ResetTunePlayer();
    BlinkUnset = false;
  }

  HeadlessConsole& keys() { return screen_.console(); }
  void Up() { AddGameKey(keys(), KeyUp); }
  void Down() { AddGameKey(keys(), KeyDown); }
  void Left() { AddGameKey(keys(), KeyLeft); }
  void Right() { AddGameKey(keys(), KeyRight); }
  void F1() { AddGameKey(keys(), KeyF1); }
  void Enter() { AddGameKey(keys(), KeyEnter); }
  void Esc() { AddGameKey(keys(), KeyEsc); }
  void Start() { AddGameKey(keys(), 'v'); }
  void Yes() { AddGameKey(keys(), 'f'); }
  void No() { AddGameKey(keys(), 'k'); }
  // The settings screen throws away keys typed while it is built; a pupil's first key comes later.
  void Later() { keys().AddPause(1000); }

  const ScreenShot& Shot(std::size_t i) {
    const auto& shots = keys().ShotsAtKeys();
    EXPECT_LT(i, shots.size());
    static const ScreenShot none;
    return i < shots.size() ? shots[i] : none;
  }

  // Stores a story file of these topics, each passage with one line of text, and indexes it.
  static void LoadStories(const std::vector<StoryTopic>& topics) {
    std::string text;
    for (const StoryTopic& topic : topics) {
      text += "\xFE" + topic.title + "\xFE      " + std::to_string(topic.passages.size()) + "\r\n";
      for (const std::string& passage : topic.passages) {
        text += "\xFEP\xFE" + passage + "\r\n";
        text += "\x80\x81\x82 \x83\x84.\r\n";
      }
    }
    StoreStoryText(text);
    BuildTopicIndex();
  }

  static void SelectAll(int topic, int passage, int completion, int guesses) {
    SelectedTopic = static_cast<std::int16_t>(topic);
    SelectedPassage = static_cast<std::int16_t>(passage);
    SelectedCompletion = static_cast<std::int16_t>(completion);
    SelectedGuesses = static_cast<std::int16_t>(guesses);
  }

  HeadlessScreen screen_;
};

// The row of the current line's frame (6, 10, 14 or 18), or 0 when no line is framed.
inline int FramedRow(const ScreenShot& shot) {
  int found = 0;
  for (int row : {6, 10, 14, 18}) {
    if (shot.Char(10, row) == 0xDA && shot.Char(70, row + 2) == 0xD9) {
      if (found != 0) return -1;  // two frames at once
      found = row;
    }
  }
  return found;
}

// An 80-column information line as the pupil sees it: value, " :" and the label ending at 59.
inline std::string InfoLineText(std::string_view label, std::string_view value) {
  std::string row(80, ' ');
  const std::size_t start = 60 - (label.size() + value.size() + 2) - 1;
  row.replace(start, value.size(), value);
  row.replace(start + value.size(), 2, " :");
  row.replace(start + value.size() + 2, label.size(), label);
  return row;
}

// Whether any cell of columns 11 to 69 of a row blinks; all of them must agree.
inline bool RowBlinks(const ScreenShot& shot, int row) {
  const bool first = (shot.Attribute(11, row) & 0x80) != 0;
  for (int c = 12; c <= 69; ++c) {
    if (((shot.Attribute(c, row) & 0x80) != 0) != first) ADD_FAILURE() << "row " << row;
  }
  if ((shot.Attribute(10, row) & 0x80) != 0 || (shot.Attribute(70, row) & 0x80) != 0)
    ADD_FAILURE() << "blink outside the line, row " << row;
  return first;
}

inline bool SameCells(const ScreenShot& a, const ScreenShot& b) {
  return a.cells == b.cells;
}
