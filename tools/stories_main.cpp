// zimrona-stories: builds the story file from a teacher's source, checks a story file for
// everything that would spoil a game, and dumps a story file back to its source.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "hebrew_text.h"
#include "spelling.h"
#include "story_file.h"

namespace {

constexpr int kExitFaults = 1;  // the file has faults
constexpr int kExitUsage = 2;  // wrong arguments, or a file that cannot be read or is no story file

// Wrong arguments send the usage to standard error, so that it does not mix with a dump or a
// report; Help asks for standard output.
void Usage(std::ostream& out = std::cerr) {
  out << "usage: zimrona-stories build SOURCE -o STORIES.DAT\n"
         "       zimrona-stories check [STORIES.DAT] [--words SOURCE]\n"
         "       zimrona-stories dump [STORIES.DAT] [-o SOURCE]\n"
         "       zimrona-stories --help | --version\n";
}

// --help: the usage and what each command does.
void Help() {
  Usage(std::cout);
  std::cout
      << "\n"
         "Builds Zimrona's story file from a teacher's source text, checks a story file and\n"
         "dumps one back to its source.\n"
         "\n"
         "  build   turn SOURCE (UTF-8 text in reading order) into STORIES.DAT; refuses to\n"
         "          write a file with faults and names each one with its line; unknown Hebrew\n"
         "          words are named as warnings (Hunspell's Hebrew dictionary)\n"
         "  check   name every fault of a story file (default stories.dat); --words takes the\n"
         "          @words lines of its SOURCE for the spelling check\n"
         "  dump    write a story file back as source, on standard output or to SOURCE\n"
         "\n"
         "Exit status: 0 fine, 1 the file has faults, 2 wrong arguments or an unusable\n"
         "file. See zimrona-stories(1).\n";
}

// Opening empties a file that is already there, so callers come here only once the contents are
// ready. The stream is closed before it is tested because buffered bytes may go out only then, and
// a full disk shows up there; a failed open is caught by the same test. Binary mode keeps the
// bytes as they are.
bool WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  out.close();
  return static_cast<bool>(out);
}

// Reads a story file and makes sure it is one; prints why not.
bool ReadStoryFile(const std::string& path, std::string& contents) {
  // An empty answer from ReadWholeFile or NotAStoryFile means success. The two gates print
  // different messages, but the callers turn both into exit code 2.
  if (const std::string why = ReadWholeFile(path, contents); !why.empty()) {
    std::cerr << "zimrona-stories: cannot read " << path << ": " << why << "\n";
    return false;
  }
  if (const std::string why = NotAStoryFile(contents); !why.empty()) {
    std::cerr << "zimrona-stories: " << path << ": " << why << "\n";
    return false;
  }
  return true;
}

// Findings are the command's result and go to standard output as path:line: message; remarks about
// the run go to standard error.
void PrintFindings(const std::string& path, const std::vector<Finding>& findings) {
  for (const auto& f : findings) std::cout << path << ":" << f.line << ": " << f.message << "\n";
}

// The faults and the spelling's warnings in line order; says once why the spelling was not
// checked, or how to allow a word.
// The letter forms' warnings (a final form inside a word, a plain one at its end) come among them.
void PrintWithSpelling(const std::string& path, std::vector<Finding> faults,
                       const SpellingReport& spelling, const std::vector<Finding>& forms) {
  // The forms are added after the faults and before WithWarnings adds the spelling, so its stable
  // sort gives faults, letter forms and unknown words in that order within a line.
  faults.insert(faults.end(), forms.begin(), forms.end());
  PrintFindings(path, WithWarnings(std::move(faults), spelling));
  if (const std::string advice = SpellingAdvice(spelling); !advice.empty())
    std::cerr << "zimrona-stories: " << advice << "\n";
}

// The output is opened only after the source has built without errors and the built lines have
// passed the check, so a source with faults leaves an earlier story file untouched.
int Build(const std::vector<std::string>& args) {
  std::string source_path, out_path;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A -o with nothing after it fails both this test and the next and ends in the usage, as does
    // a second source. When -o is given twice, the last one counts.
    if (args[i] == "-o" && i + 1 < args.size()) {
      out_path = args[++i];
    } else if (source_path.empty() && args[i] != "-o") {
      source_path = args[i];
    } else {
      Usage();
      return kExitUsage;
    }
  }
  if (source_path.empty() || out_path.empty()) {
    Usage();
    return kExitUsage;
  }
  std::string source;
  if (const std::string why = ReadWholeFile(source_path, source); !why.empty()) {
    std::cerr << "zimrona-stories: cannot read " << source_path << ": " << why << "\n";
    return kExitUsage;
  }
  const BuildResult built = BuildStoryFile(source);
  // These errors are printed with their own line numbers; the mapping below is for findings about
  // the built lines.
  if (!built.errors.empty()) {
    PrintFindings(source_path, built.errors);
    std::cerr << "zimrona-stories: " << out_path << " not written\n";
    return kExitFaults;
  }
  // The check speaks of the source lines that the faulty lines came from.
  const std::vector<StoredLine> lines = SplitStoryLines(built.bytes);
  CheckReport report = CheckStoryLines(lines);
  SpellingReport spelling = CheckSpelling(lines, built.words);
  std::vector<Finding> forms = LetterFormWarnings(lines);
  for (auto* findings : {&report.faults, &spelling.warnings, &forms})
    for (auto& f : *findings)
      if (f.line >= 1 && static_cast<std::size_t>(f.line) <= built.source_lines.size())
        f.line = built.source_lines[static_cast<std::size_t>(f.line) - 1];
  PrintWithSpelling(source_path, report.faults, spelling, forms);
  // Faults alone stop the build. Unknown words and letter forms have been printed by now, and the
  // file is still written.
  if (!report.faults.empty()) {
    std::cerr << "zimrona-stories: " << out_path << " not written\n";
    return kExitFaults;
  }
  if (!WriteFile(out_path, built.bytes)) {
    std::cerr << "zimrona-stories: cannot write " << out_path << "\n";
    return kExitUsage;
  }
  // Printed only after the write succeeded, so this line also tells that the file is there.
  std::cout << out_path << ": " << CheckSummary(report) << UnknownWordsSummary(spelling) << "\n";
  return 0;
}

int Check(const std::vector<std::string>& args) {
  std::string path, words_path;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // As in Build, an option without its value ends in the usage, and so does a second path.
    if (args[i] == "--words" && i + 1 < args.size()) {
      words_path = args[++i];
    } else if (path.empty() && args[i] != "--words") {
      path = args[i];
    } else {
      Usage();
      return kExitUsage;
    }
  }
  if (path.empty()) path = "stories.dat";
  // The teacher's @words stay in the source; the story file does not hold them.
  std::vector<std::string> words;
  if (!words_path.empty()) {
    std::string source;
    if (const std::string why = ReadWholeFile(words_path, source); !why.empty()) {
      std::cerr << "zimrona-stories: cannot read " << words_path << ": " << why << "\n";
      return kExitUsage;
    }
    // The source is built only to collect its words; the built bytes and any errors are not used,
    // and the story file checked is the one at path.
    words = BuildStoryFile(source).words;
  }
  std::string contents;
  if (!ReadStoryFile(path, contents)) return kExitUsage;
  const std::vector<StoredLine> lines = SplitStoryLines(contents);
  const CheckReport report = CheckStoryLines(lines);
  const SpellingReport spelling = CheckSpelling(lines, words);
  // Nothing is mapped here: the line numbers are those of the story file itself, and path names
  // that file.
  PrintWithSpelling(path, report.faults, spelling, LetterFormWarnings(lines));
  std::cout << path << ": " << CheckSummary(report) << ", " << report.faults.size()
            << (report.faults.size() == 1 ? " fault" : " faults") << UnknownWordsSummary(spelling)
            << "\n";
  // Warnings leave the exit code at 0, as they let Build write its file.
  return report.faults.empty() ? 0 : kExitFaults;
}

int Dump(const std::vector<std::string>& args) {
  std::string path, out_path;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      out_path = args[++i];
    } else if (path.empty() && args[i] != "-o") {
      path = args[i];
    } else {
      Usage();
      return kExitUsage;
    }
  }
  if (path.empty()) path = "stories.dat";
  std::string contents;
  // This asks only whether the file is a story file. The fault check is not run, so a file with
  // faults can be dumped and mended as source.
  if (!ReadStoryFile(path, contents)) return kExitUsage;
  const std::string source = DumpStoryFile(SplitStoryLines(contents));
  if (out_path.empty()) {
    std::cout << source;
    // Part of the text may still be in the buffer at this point; AfterOutputWritten in main
    // flushes it and tests the stream again.
    return std::cout ? 0 : kExitUsage;
  }
  if (!WriteFile(out_path, source)) {
    std::cerr << "zimrona-stories: cannot write " << out_path << "\n";
    return kExitUsage;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  // A view into all[0], which lives until main returns.
  const std::string_view command = all.empty() ? std::string_view() : all[0];
  const bool known = command == "build" || command == "check" || command == "dump";
  // Each command names its own options that take a value, so that the value is not read as an
  // option: in "build a.txt -o -x.dat" the name -x.dat passes. The scan covers the command's own
  // place too, which is how a first argument of --help is found. With an unknown command, an
  // unknown option is reported before the command is.
  const CommandLineScan scan = !known               ? ScanCommandLine(all, {})
                               : command == "check" ? ScanCommandLine(all, {"--words"})
                                                    : ScanCommandLine(all, {"-o"});
  // This stands before any command runs, so a mistyped option stops the tool before it touches a
  // file. The lambda is needed because Usage has a default argument, which is lost when the
  // function itself is passed.
  if (const auto answer = AnswerCommonOptions(scan, "zimrona-stories", Help, [] { Usage(); }))
    return *answer;
  // Without arguments the scan finds nothing to answer, so the usage is given here.
  if (all.empty()) {
    Usage();
    return kExitUsage;
  }
  if (!known) {
    std::cerr << "zimrona-stories: unknown command '" << command << "'\n";
    Usage();
    return kExitUsage;
  }
  const std::vector<std::string> args(all.begin() + 1, all.end());
  // The known test above leaves only dump for the last case.
  const int code = command == "build" ? Build(args) : command == "check" ? Check(args) : Dump(args);
  // Lost output outranks the command's own result: even a 1 for faults becomes 2, since the list
  // of faults may be incomplete.
  return AfterOutputWritten(code, "zimrona-stories");
}
