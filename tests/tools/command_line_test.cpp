// The three commands a teacher types behave like other Linux commands: --help and --version on
// standard output with exit code 0, an unknown option named on one line of standard error with
// the usage after it and exit code 2, before anything is read or written.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class CommandLine : public ::testing::Test {
 protected:
  Outcome Start(const std::string& command, const std::string& arguments) {
    const fs::path out = folder_ / "out", err = folder_ / "err";
    const std::string line = "cd '" + folder_.string() + "' && " + command + " " + arguments +
                             " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
    const int status = std::system(line.c_str());
    Outcome run;
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    run.out = ReadText(out);
    run.err = ReadText(err);
    return run;
  }

  const TempFolder temp_;
  const fs::path folder_{temp_.path()};
};

struct Command {
  const char* name;  // as it names itself
  const char* path;
};
const Command kCommands[] = {
    {"zimrona", ZIMRONA_COMMAND},
    {"zimrona-stories", ZIMRONA_STORIES_TOOL},
    {"zimrona-teacher", ZIMRONA_TEACHER_TOOL},
};

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST_F(CommandLine, HelpVersionAndAnUnknownOption) {
  for (const auto& command : kCommands) {
    SCOPED_TRACE(command.name);
    const std::string usage = std::string("usage: ") + command.name + " ";

    const Outcome help = Start(command.path, "--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = Start(command.path, "--version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string(command.name) + " (Zimrona) " ZIMRONA_VERSION "\n");
    EXPECT_EQ(version.err, "");

    const Outcome unknown = Start(command.path, "--frobnicate");
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(FirstLine(unknown.err),
              std::string(command.name) + ": unknown option '--frobnicate'");
    const std::string rest = unknown.err.substr(unknown.err.find('\n') + 1);
    EXPECT_EQ(rest.rfind(usage, 0), 0u) << unknown.err;
  }
}

// An unknown option anywhere stops the command before it writes; --help wins wherever it stands.
TEST_F(CommandLine, OptionsAfterTheSubcommand) {
  std::ofstream(folder_ / "source.txt") << "@topic טבע\n@passage\nהדבורה עפה מפרח לפרח.\n";
  struct Case {
    const char* path;
    std::string arguments;
    int exit_code;
    std::string first_err_line;  // "" when standard error is empty
    const char* not_written;     // a file the run must not make
  };
  const Case cases[] = {
      {ZIMRONA_STORIES_TOOL, "build source.txt -o out.dat -x", 2,
       "zimrona-stories: unknown option '-x'", "out.dat"},
      {ZIMRONA_STORIES_TOOL, "check -v stories.dat", 2, "zimrona-stories: unknown option '-v'",
       nullptr},
      {ZIMRONA_STORIES_TOOL, "dump --help", 0, "", nullptr},
      {ZIMRONA_STORIES_TOOL, "frobnicate", 2, "zimrona-stories: unknown command 'frobnicate'",
       nullptr},
      {ZIMRONA_TEACHER_TOOL, "set teacher.def --disable topic:3 --force", 2,
       "zimrona-teacher: unknown option '--force'", "teacher.def"},
      {ZIMRONA_TEACHER_TOOL, "show --stories s.dat --version", 0, "", nullptr},
      {ZIMRONA_COMMAND, "--window --fullscreen", 2, "zimrona: unknown option '--fullscreen'",
       nullptr},
      {ZIMRONA_COMMAND, "stories.dat", 2, "zimrona: unexpected argument 'stories.dat'", nullptr},
      {ZIMRONA_COMMAND, "--fullscreen --version", 0, "", nullptr},
      {ZIMRONA_STORIES_TOOL, "--frobnicate --help", 0, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = Start(c.path, c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(FirstLine(run.err), c.first_err_line);
    if (c.not_written) {
      EXPECT_FALSE(fs::exists(folder_ / c.not_written));
    }
  }
  // The same build without the stray option writes the file, so the case above proves something.
  EXPECT_EQ(Start(ZIMRONA_STORIES_TOOL, "build source.txt -o out.dat").exit_code, 0);
  EXPECT_TRUE(fs::exists(folder_ / "out.dat"));
  // Output that cannot be written is no success.
  const std::string full = "cd '" + folder_.string() +
                           "' && " ZIMRONA_STORIES_TOOL " check out.dat >/dev/full 2>/dev/null";
  const int status = std::system(full.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  // check's own option is no unknown one.
  const Outcome with_words = Start(ZIMRONA_STORIES_TOOL, "check out.dat --words source.txt");
  EXPECT_EQ(with_words.exit_code, 0) << with_words.err;
}

}  // namespace
