// zimrona-teacher: writes and shows teacher.def, the file of choices that a teacher takes away
// from the pupils.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command_line.h"
#include "host/posix/tool_files.h"
#include "story_file.h"
#include "teacher_file.h"

namespace {

namespace fs = std::filesystem;

// Also returned when a file cannot be read or written, not just for wrong arguments.
constexpr int kExitUsage = 2;

// The school's teacher file, which the zimrona command applies for every pupil who plays the
// school's or the bundled stories.
const std::string kSchoolFolder = ZIMRONA_SCHOOL_DIR;
// Must stay below kSchoolFolder: constants of one source file are initialized in order, and this
// one is built from the other at start.
const std::string kSchoolFile = kSchoolFolder + "/teacher.def";

// Goes to the error stream by default, as after wrong arguments; Help passes std::cout because
// there the text is the answer asked for.
void Usage(std::ostream& out = std::cerr) {
  out << "usage: zimrona-teacher set [TEACHER.DEF | --school] (--disable|--enable) WHAT ...\n"
         "                              [--stories STORIES.DAT]\n"
         "       zimrona-teacher show [TEACHER.DEF | --school] [--stories STORIES.DAT]\n"
         "       zimrona-teacher --help | --version\n"
         "WHAT is topic:T, passage:T/P, completion:C or guesses:G\n";
}

// --help: the usage and what each command does.
void Help() {
  Usage(std::cout);
  std::cout << "\n"
               "Writes and shows teacher.def, the file of choices that Zimrona's pupils cannot\n"
               "make: topics, passages, completion types (1-9) and guess counts (1-5).\n"
               "\n"
               "  set    change only the choices named (the file is made when absent; nothing is\n"
               "         written when a value is out of range), then warn of every kind of\n"
               "         choice left with nothing\n"
               "  show   list what is disabled, with the titles when --stories names the story\n"
               "         file, say whether a pupil can still start a game, and warn as set does\n"
               "\n"
               "The file is teacher.def in the current folder unless another is named.\n"
               "--school names the school's file, "
            << kSchoolFile
            << ", which holds for\n"
               "every pupil of this computer who plays the school's or the bundled stories;\n"
               "only root may set it. The tool does not know the stories: give --stories to see\n"
               "what is left to the pupils and to be warned of an open topic whose passages are\n"
               "all disabled.\n"
               "\n"
               "Exit status: 0 fine, 1 a teacher file too short for the game, 2 wrong arguments\n"
               "or a file that cannot be read or written. See zimrona-teacher(1).\n";
}

// Who may write the file: the game opens it for reading and writing outside network mode, so
// there it counts as absent for whoever may not.
enum class Writers { kNobody, kSome, kEveryone };
// Judges by the permission bits alone, not by who runs the tool. Mode 0666 gives kEveryone, 0644
// gives kSome and 0444 gives kNobody.
Writers WhoMayWrite(const std::string& path) {
  std::error_code error;
  const auto perms = fs::status(path, error).permissions();
  if (error) return Writers::kEveryone;  // nothing to warn about
  if ((perms & fs::perms::others_write) != fs::perms::none) return Writers::kEveryone;
  const auto write = fs::perms::owner_write | fs::perms::group_write;
  return (perms & write) == fs::perms::none ? Writers::kNobody : Writers::kSome;
}

// The school's folder, made when missing, readable by every pupil whatever root's umask.
bool MakeSchoolFolder() {
  std::error_code error;
  // A folder that already exists is accepted as it is; the mode 0755 is given only to one made
  // here.
  if (fs::is_directory(kSchoolFolder, error)) return true;
  return MakeFolderWithMode(kSchoolFolder, 0755);
}

// The topics and passages of a story file, for their titles; the reason when it cannot be read.
std::string ReadStoryTitles(const std::string& path, std::vector<StoryTopic>& topics) {
  // An empty return means success. The topics are assigned only after the contents pass
  // NotAStoryFile, so on failure the caller's vector is left as it was.
  std::string contents;
  if (const std::string why = ReadWholeFile(path, contents); !why.empty())
    return "cannot read " + path + ": " + why;
  if (const std::string why = NotAStoryFile(contents); !why.empty()) return path + ": " + why;
  topics = StoryTitles(SplitStoryLines(contents));
  return "";
}

// Names the file once: a path, or --school; nothing when both or two paths are given.
bool TakeFileName(std::string_view arg, std::string& path, bool& school) {
  if (arg == "--school") {
    if (school || !path.empty()) return false;
    school = true;
    return true;
  }
  // A leading dash is refused, so a mistyped option, or a --stories with no value after it, leads
  // to the usage text instead of becoming a file name.
  if (!path.empty() || school || arg.starts_with("-")) return false;
  path = arg;
  return true;
}

// Everything that can be refused is checked before the single write near the end: the arguments,
// root's right to the school's file, the story file and the old contents. An early return
// therefore leaves the teacher file untouched.
int Set(const std::vector<std::string>& args) {
  std::string path, stories_path;
  bool school = false;
  std::vector<TeacherChange> changes;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // As the last argument, --stories has no value and falls through to TakeFileName, which
    // refuses it.
    if (arg == "--stories" && i + 1 < args.size()) {
      stories_path = args[++i];
    } else if (arg == "--disable" || arg == "--enable") {
      if (i + 1 == args.size()) {
        Usage();
        return kExitUsage;
      }
      std::string error;
      // The view in arg still refers to the option itself, so moving i on to the value within the
      // same call does not disturb the comparison.
      const auto change = ParseTeacherChange(arg == "--disable", args[++i], error);
      if (!change) {
        std::cerr << "zimrona-teacher: " << error << "; nothing written\n";
        return kExitUsage;
      }
      // Kept for later instead of applied at once, because a bad value further on must cancel them
      // all.
      changes.push_back(*change);
    } else if (!TakeFileName(arg, path, school)) {
      Usage();
      return kExitUsage;
    }
  }
  if (school) {
    // Checked by the tool itself, so a pupil is told why rather than "cannot write".
    if (!RunByRoot()) {
      std::cerr << "zimrona-teacher: only root may set the school's teacher file " << kSchoolFile
                << " (sudo zimrona-teacher set --school ...); nothing written\n";
      return kExitUsage;
    }
    // Comes after the root check, so that a pupil's attempt neither makes a folder nor ends in the
    // less helpful message.
    if (!MakeSchoolFolder()) {
      std::cerr << "zimrona-teacher: cannot make the school's folder " << kSchoolFolder
                << "; nothing written\n";
      return kExitUsage;
    }
    path = kSchoolFile;
  }
  // Path is empty here only when no file was named; the school's path was filled in above.
  if (path.empty()) path = "teacher.def";
  std::vector<StoryTopic> topics;
  if (!stories_path.empty()) {
    // Read before the teacher file is written, so a wrong story path stops the command while
    // nothing has changed.
    if (const std::string why = ReadStoryTitles(stories_path, topics); !why.empty()) {
      std::cerr << "zimrona-teacher: " << why << "; nothing written\n";
      return kExitUsage;
    }
  }
  std::string bytes;
  std::error_code error;
  if (fs::exists(path, error)) {
    if (const std::string why = ReadWholeFile(path, bytes); !why.empty()) {
      std::cerr << "zimrona-teacher: cannot read " << path << ": " << why << "; nothing written\n";
      return kExitUsage;
    }
    // An empty file holds nothing to keep (the game refuses it): it becomes a new one.
    if (!bytes.empty() && !TeacherBlockFromBytes(bytes)) {
      std::cerr << "zimrona-teacher: " << path << " has " << bytes.size()
                << " bytes, not a teacher file of 738; nothing written\n";
      return kExitUsage;
    }
  }
  // A new file starts with nothing disabled and its first two bytes 0.
  TeacherSettingsBlock block = TeacherBlockFromBytes(bytes).value_or(TeacherSettingsBlock{});
  // Applied in the order typed, so the last word on a number wins: --disable topic:3 --enable
  // topic:3 leaves topic 3 open.
  for (const auto& change : changes) ApplyTeacherChange(block, change);
  // Every pupil reads the school's file (through a private copy the zimrona command makes); only
  // root writes it.
  const auto mode = school ? std::optional<unsigned>(0644) : std::nullopt;
  // The old bytes are passed along with the block so that whatever follows the block in a longer
  // file is kept.
  if (!WriteFileSafely(path, TeacherBytesWithBlock(bytes, block), mode)) {
    std::cerr << "zimrona-teacher: cannot write " << path << "\n";
    return kExitUsage;
  }
  // A null pointer says the stories are unknown. Passing the empty vector instead would mean a
  // story file without topics, and would warn that all its topics are disabled. Warnings do not
  // change the exit status, since the file has been written.
  for (const auto& warning : TeacherWarnings(block, stories_path.empty() ? nullptr : &topics))
    std::cerr << "zimrona-teacher: warning: " << warning << "\n";
  return 0;
}

// Only reads, so unlike Set it needs no root check for the school's file. A missing file is a
// normal answer with status 0, an unreadable one gives 2 and one too short for the game gives 1.
int Show(const std::vector<std::string>& args) {
  std::string path, stories_path;
  bool school = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--stories" && i + 1 < args.size()) {
      stories_path = args[++i];
    } else if (!TakeFileName(args[i], path, school)) {
      Usage();
      return kExitUsage;
    }
  }
  if (school) path = kSchoolFile;
  if (path.empty()) path = "teacher.def";
  std::vector<StoryTopic> topics;
  if (!stories_path.empty()) {
    if (const std::string why = ReadStoryTitles(stories_path, topics); !why.empty()) {
      std::cerr << "zimrona-teacher: " << why << "\n";
      return kExitUsage;
    }
  }
  std::string bytes;
  std::error_code error;
  if (!fs::exists(path, error)) {
    std::cout << path << ": no such file, so nothing is disabled.\n";
    return 0;
  }
  if (const std::string why = ReadWholeFile(path, bytes); !why.empty()) {
    std::cerr << "zimrona-teacher: cannot read " << path << ": " << why << "\n";
    return kExitUsage;
  }
  const auto block = TeacherBlockFromBytes(bytes);
  // Nothing can be described without a full block, so the size is reported and the command ends
  // here. An empty file comes this way too, though Set would turn it into a new one.
  if (!block) {
    std::cout << path << ": " << bytes.size()
              << " bytes, shorter than 738: the game stops at start with a read error (I/O "
                 "error 100).\n";
    return 1;
  }
  std::cout << path << ": " << bytes.size() << " bytes"
            << (bytes.size() > static_cast<std::size_t>(kTeacherFileBytes)
                    ? "; the game reads only the first 738"
                    : "")
            << "\n";
  const Writers writers = WhoMayWrite(path);
  // For the school's file the question is who may read it; the notes on writing below concern only
  // a file that the game opens directly.
  if (school) {
    std::cout << "The school's teacher file: the zimrona command gives every pupil a copy of it "
                 "when the school's or the bundled stories are played.\n";
    std::error_code status_error;
    const auto perms = fs::status(path, status_error).permissions();
    if ((perms & fs::perms::others_read) == fs::perms::none)
      std::cout << "Note: not every account may read it, and the game does not start for a pupil "
                   "who may not (sudo chmod 644 "
                << path << ").\n";
  } else if (writers == Writers::kNobody) {
    std::cout << "Note: the file is read-only. Outside network mode the game opens it for "
                 "reading and writing, so there it counts as absent and nothing is disabled.\n";
  } else if (writers == Writers::kSome) {
    std::cout << "Note: not every account may write the file. Outside network mode the game opens "
                 "it for reading and writing, so for a pupil who may not write it, it counts as "
                 "absent and nothing is disabled.\n";
  }
  // The titles are passed only when a story file was read; otherwise the account shows bare
  // numbers.
  std::cout << DescribeTeacherSettings(*block, stories_path.empty() ? nullptr : &topics);
  return 0;
}

}  // namespace

// Scans the arguments by the rules of the command named first, answers the common options if any
// were given, and only then runs the command. The scan comes first so that --help can be answered
// without touching a file.
int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  const std::string_view command = all.empty() ? std::string_view() : all[0];
  // Each command lists its own options, first those that take a value and then those that stand
  // alone. An unknown command gets empty lists and is refused at the end.
  const CommandLineScan scan =
      command == "set" ? ScanCommandLine(all, {"--disable", "--enable", "--stories"}, {"--school"})
      : command == "show" ? ScanCommandLine(all, {"--stories"}, {"--school"})
                          : ScanCommandLine(all, {});
  if (const auto answer = AnswerCommonOptions(scan, "zimrona-teacher", Help, [] { Usage(); }))
    return *answer;
  // Must come before the next step, which skips the command's name and would start past the end of
  // an empty vector.
  if (all.empty()) {
    Usage();
    return kExitUsage;
  }
  const std::vector<std::string> args(all.begin() + 1, all.end());
  if (command == "set") return AfterOutputWritten(Set(args), "zimrona-teacher");
  if (command == "show") return AfterOutputWritten(Show(args), "zimrona-teacher");
  std::cerr << "zimrona-teacher: unknown command '" << command << "'\n";
  Usage();
  return kExitUsage;
}
