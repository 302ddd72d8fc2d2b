// The zimrona command chooses the folder the game plays: --folder, else the current folder when it
// holds stories.dat, else the school's folder when it holds stories.dat, else the bundled stories;
// the school's teacher file holds for the last two, through a private working folder that is gone
// when the game ends. Run on an installed tree of its own, with a stand-in game that writes down
// what it found and a school's folder inside the test's folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of "name=" in the stand-in game's notes.
std::string Note(const std::string& notes, const std::string& name) {
  const std::string key = name + "=";
  for (std::size_t at = 0; at < notes.size();) {
    const std::size_t end = notes.find('\n', at);
    const std::string line = notes.substr(at, end - at);
    if (line.rfind(key, 0) == 0) return line.substr(key.size());
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return "(no note)";
}

// The game stands in: it notes its folder, its arguments, the stories and teacher file it finds
// and the teacher file's permissions, then ends with FAKE_EXIT.
constexpr char kFakeGame[] = R"sh(#!/bin/sh
{
  printf 'folder=%s\n' "$(pwd -P)"
  printf 'args=%s\n' "$*"
  printf 'stories=%s\n' "$(cat stories.dat 2>/dev/null)"
  printf 'teacher=%s\n' "$(cat teacher.def 2>/dev/null)"
  printf 'mode=%s\n' "$(stat -c %a teacher.def 2>/dev/null)"
} >"$NOTES"
[ -z "$KILL_LAUNCHER" ] || kill -"$KILL_LAUNCHER" $PPID
exit ${FAKE_EXIT:-0}
)sh";

class Launcher : public ::testing::Test {
 protected:
  void SetUp() override {
    // The build's command, with the school's folder moved into the test's folder.
    std::string command = ReadText(ZIMRONA_COMMAND);
    const std::string line = "school=\"/etc/zimrona\"";
    const std::size_t at = command.find(line);
    ASSERT_NE(at, std::string::npos) << "the command names another school's folder";
    command.replace(at, line.size(), "school=\"" + school_ + "\"");
    const std::string zimrona = temp_.Write("prefix/bin/zimrona", command);
    const std::string game = temp_.Write("prefix/libexec/zimrona/zimrona", kFakeGame);
    for (const auto& file : {zimrona, game})
      fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
    temp_.Write("prefix/share/zimrona/stories.dat", "bundled");
    fs::create_directories(temp_ / "tmp");
    fs::create_directories(temp_ / "empty");
    fs::create_directories(school_);
    temp_.Write("own/stories.dat", "own");
    temp_.Write("own/teacher.def", "own choices");
    temp_.Write("other/stories.dat", "other");
  }

  struct Run {
    int exit_code = -1;
    std::string notes, out, err;
  };
  Run Start(const std::string& folder, const std::string& arguments,
            const std::string& environment = "") {
    fs::remove(temp_ / "notes");
    const std::string line = "cd '" + folder + "' && NOTES='" + (temp_ / "notes") + "' TMPDIR='" +
                             (temp_ / "tmp") + "' " + environment + " '" +
                             (temp_ / "prefix/bin/zimrona") + "' " + arguments + " >'" +
                             (temp_ / "out") + "' 2>'" + (temp_ / "err") + "' </dev/null";
    const int status = std::system(line.c_str());
    Run run;
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.notes = ReadText(temp_ / "notes");
    run.out = ReadText(temp_ / "out");
    run.err = ReadText(temp_ / "err");
    return run;
  }
  // The school's folder as the administrator left it: stories, a teacher file for everyone to
  // read and nobody to write, both, or neither.
  void School(bool stories, bool teacher) {
    fs::remove_all(school_);
    fs::create_directories(school_);
    if (stories) temp_.Write("school/stories.dat", "school");
    if (teacher) {
      temp_.Write("school/teacher.def", "school choices");
      fs::permissions(temp_ / "school/teacher.def",
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
  }
  bool NoWorkingFolderLeft() { return fs::is_empty(temp_ / "tmp"); }

  const TempFolder temp_;
  const std::string school_ = temp_ / "school";
};

TEST_F(Launcher, PlaysTheFirstFolderOfTheOrderWithItsTeacherFile) {
  const std::string bundled = fs::canonical(temp_ / "prefix/share/zimrona").string();
  const std::string own = fs::canonical(temp_ / "own").string();
  const std::string other = fs::canonical(temp_ / "other").string();
  const std::string empty = temp_ / "empty";
  const std::string kPrivate = "(a working folder of its own)";
  struct Case {
    const char* what;
    bool school_stories, school_teacher;
    std::string folder, arguments;
    std::string played_in, stories, teacher;
  };
  const Case cases[] = {
      {"nothing of the school's: the bundled stories, in their folder", false, false, empty, "",
       bundled, "bundled", ""},
      {"the school's stories, no teacher file: played in the school's folder", true, false, empty,
       "--window", fs::canonical(school_).string(), "school", ""},
      {"the school's teacher file over the bundled stories", false, true, empty, "", kPrivate,
       "bundled", "school choices"},
      {"the school's stories and teacher file", true, true, empty, "--terminal", kPrivate, "school",
       "school choices"},
      {"a folder with stories.dat wins over the school's, with its own teacher file", true, true,
       own, "", own, "own", "own choices"},
      {"--folder wins over the current folder and the school's", true, true, own,
       "--window --folder '" + other + "'", other, "other", ""},
      {"--folder=FOLDER", true, true, empty, "--folder='" + other + "'", other, "other", ""},
      {"--folder naming the bundled stories keeps the school's choices", true, true, own,
       "--folder '" + bundled + "'", kPrivate, "bundled", "school choices"},
      {"standing in the school's folder keeps the school's choices", true, true, school_, "",
       kPrivate, "school", "school choices"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    School(c.school_stories, c.school_teacher);
    const Run run = Start(c.folder, c.arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Note(run.notes, "stories"), c.stories);
    EXPECT_EQ(Note(run.notes, "teacher"), c.teacher);
    // Only the window's and the terminal's options reach the game.
    const std::string host = c.arguments.find("--window") != std::string::npos     ? "--window"
                             : c.arguments.find("--terminal") != std::string::npos ? "--terminal"
                                                                                   : "";
    EXPECT_EQ(Note(run.notes, "args"), host);
    const std::string folder = Note(run.notes, "folder");
    if (c.played_in == kPrivate) {
      // A copy the game may open for writing, in a folder under TMPDIR that is gone after.
      EXPECT_EQ(folder.rfind(fs::canonical(temp_ / "tmp").string() + "/zimrona.", 0), 0u) << folder;
      EXPECT_EQ(Note(run.notes, "mode"), "600");
      EXPECT_FALSE(fs::exists(folder));
    } else {
      EXPECT_EQ(folder, c.played_in);
    }
    EXPECT_TRUE(NoWorkingFolderLeft());
    // The school's file is never changed or opened for writing.
    if (c.school_teacher) {
      EXPECT_EQ(ReadText(temp_ / "school/teacher.def"), "school choices");
      EXPECT_EQ(fs::status(temp_ / "school/teacher.def").permissions() & fs::perms::all,
                fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
  }
}

TEST_F(Launcher, WhereSaysWhatWouldBePlayedAndPlaysNothing) {
  const std::string bundled = fs::canonical(temp_ / "prefix/share/zimrona").string();
  School(true, true);
  struct Case {
    std::string folder, arguments, environment, out;
  };
  const std::string school_file = school_ + "/teacher.def";
  const Case cases[] = {
      {temp_ / "empty", "--where", "",
       "stories: " + fs::canonical(school_).string() +
           "/stories.dat (the school's folder)\n"
           "teacher file: " +
           school_file + " (the school's)\n"},
      {temp_ / "own", "--where", "",
       "stories: " + fs::canonical(temp_ / "own").string() +
           "/stories.dat (the current folder)\n"
           "teacher file: " +
           fs::canonical(temp_ / "own").string() + "/teacher.def (the folder's own)\n"},
      {temp_ / "own", "--where --folder '" + (temp_ / "other") + "'", "",
       "stories: " + fs::canonical(temp_ / "other").string() +
           "/stories.dat (the folder given with --folder)\n"
           "teacher file: none, so nothing is disabled\n"},
      {temp_ / "own", "--where --folder '" + (temp_ / "empty") + "'", "",
       "stories: " + fs::canonical(temp_ / "empty").string() +
           "/stories.dat (the folder given with --folder; it is not there)\n"
           "teacher file: none, so nothing is disabled\n"},
      {temp_ / "empty", "--folder '" + bundled + "' --where", "LIMKOS=1 ZIMRONA_DRIVE_W=/srv/w",
       "stories: " + bundled +
           "/stories.dat (the folder given with --folder)\n"
           "teacher file: W:\\qelt\\heb\\teacher.def in network mode (LIMKOS is set; drive W: is "
           "/srv/w)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Run run = Start(c.folder, c.arguments, c.environment);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.notes, "") << "the game was started";
  }
}

TEST_F(Launcher, TheWorkingFolderGoesWhateverWayTheGameEnds) {
  School(true, true);
  const std::string empty = temp_ / "empty";
  // The game's own exit code comes back.
  EXPECT_EQ(Start(empty, "", "FAKE_EXIT=100").exit_code, 100);
  EXPECT_TRUE(NoWorkingFolderLeft());
  // Ended from outside (the signal reaches the launcher as well as the game): 128 + the signal.
  for (const auto& [signal, code] : {std::pair{"TERM", 143}, {"HUP", 129}, {"INT", 130}}) {
    SCOPED_TRACE(signal);
    EXPECT_EQ(Start(empty, "",
                    std::string("KILL_LAUNCHER=") + signal + " FAKE_EXIT=" + std::to_string(code))
                  .exit_code,
              code);
    EXPECT_EQ(Note(ReadText(temp_ / "notes"), "teacher"), "school choices");
    EXPECT_TRUE(NoWorkingFolderLeft());
  }
}

TEST_F(Launcher, RefusesWhatItCannotPlay) {
  struct Case {
    std::string arguments;
    int exit_code;
    std::string first_err_line;
  };
  const Case cases[] = {
      {"--folder", 2, "zimrona: --folder needs a folder"},
      {"--folder ''", 2, "zimrona: --folder needs a folder"},
      {"--folder a --folder b", 2, "zimrona: --folder given twice"},
      {"--folder '" + (temp_ / "nowhere") + "'", 1,
       "zimrona: cannot enter the folder " + (temp_ / "nowhere")},
      // The folder after --folder is a folder, even when it looks like an option.
      {"--folder --help", 1, "zimrona: cannot enter the folder --help"},
      {"--where stories.dat", 2, "zimrona: unexpected argument 'stories.dat'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Run run = Start(temp_ / "empty", c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first_err_line);
    EXPECT_EQ(run.notes, "") << "the game was started";
  }
}

}  // namespace
