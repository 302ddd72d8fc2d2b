// The options every Zimrona tool shares (--help, --version) and the check that names an option a
// command does not know, before the command reads or writes anything.
#pragma once

#include <initializer_list>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class CommandLineAsk { kRun, kHelp, kVersion, kUnknownOption };

struct CommandLineScan {
  CommandLineAsk ask = CommandLineAsk::kRun;
  std::string option;  // the unknown option, for kUnknownOption
};

// Looks through the arguments after the command's name. `with_value` are the options that take
// the next argument as their value (that value is never taken for an option); `alone` those that
// take none. --help and --version win wherever they stand, before any unknown option; a lone "-"
// is an argument, as a file name.
inline CommandLineScan ScanCommandLine(std::span<const std::string> args,
                                       std::initializer_list<std::string_view> with_value,
                                       std::initializer_list<std::string_view> alone = {}) {
  CommandLineScan scan;
  const auto among = [](std::string_view arg, std::initializer_list<std::string_view> names) {
    for (const auto name : names)
      if (arg == name) return true;
    return false;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help") return {CommandLineAsk::kHelp, {}};
    if (arg == "--version") return {CommandLineAsk::kVersion, {}};
    if (among(arg, with_value)) {
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-' && !among(arg, alone) &&
               scan.ask == CommandLineAsk::kRun) {
      scan = {CommandLineAsk::kUnknownOption, std::string(arg)};
    }
  }
  return scan;
}

// The exit code of a command once what it wrote on standard output has really gone out: a full
// disk or a closed pipe turns a success into 2, with a word on standard error.
inline int AfterOutputWritten(int code, std::string_view tool) {
  std::cout.flush();
  if (std::cout) return code;
  std::cerr << tool << ": cannot write the output\n";
  return 2;
}

// Answers what every tool answers the same way: --help (help on standard output), --version, and an
// unknown option (named on one line of standard error, the usage after it). Returns the exit code
// then; nothing when the command is to run.
template <typename Help, typename Usage>
std::optional<int> AnswerCommonOptions(const CommandLineScan& scan, std::string_view tool,
                                       Help help, Usage usage) {
  switch (scan.ask) {
    case CommandLineAsk::kHelp:
      help();
      return 0;
    case CommandLineAsk::kVersion:
      std::cout << tool << " (Zimrona) " ZIMRONA_VERSION "\n";
      return 0;
    case CommandLineAsk::kUnknownOption:
      std::cerr << tool << ": unknown option '" << scan.option << "'\n";
      usage();
      return 2;
    case CommandLineAsk::kRun:
      break;
  }
  return std::nullopt;
}
