/*
 * Turns the command line into a host and picture scale, or into a refusal text with its exit code.
 * ChooseHost starts from a default set by the surroundings, reads the arguments in order and stops
 * at the first it cannot take. Only an explicit --window is then checked against the display,
 * since the default picks the window only when there is one.
 */
#include "shell/host_choice.h"

#include "platform/utf8.h"

namespace {

// An argument as it may be shown on a terminal: control bytes as ?, and not too long.
std::string Shown(std::string_view argument) {
  constexpr std::size_t kLongest = 60;
  std::string shown = PrintableUtf8(argument.substr(0, kLongest));
  if (argument.size() > kLongest) shown += "...";
  return shown;
}

}  // namespace

HostChoice ChooseHost(std::span<const std::string_view> arguments, bool display_named,
                      bool input_is_terminal) {
  HostChoice choice;
  choice.host = display_named && !input_is_terminal ? Host::kWindow : Host::kTerminal;
  std::optional<Host> asked;
  for (const std::string_view argument : arguments) {
    // A second host option fails this test and falls through to the refusal: --window --terminal
    // is refused at --terminal.
    if ((argument == "--window" || argument == "--terminal") && !asked) {
      asked = argument == "--window" ? Host::kWindow : Host::kTerminal;
    } else if ((argument == "--scale=whole" || argument == "--scale=sharp") && !choice.scale) {
      choice.scale = argument == "--scale=whole" ? ScaleMode::kWhole : ScaleMode::kSharp;
    } else {
      choice.refusal =
          "Zimrona takes one of --window or --terminal, and --scale=whole, or "
          "nothing; not \"" +
          Shown(argument) + "\".\n";
      choice.exit_code = kBadArgumentsCode;
      return choice;
    }
  }
  if (!asked) return choice;
  choice.host = *asked;
  if (choice.host == Host::kWindow && !display_named) {
    choice.refusal =
        "Zimrona cannot open its window: there is no display (neither DISPLAY nor "
        "WAYLAND_DISPLAY is set). To play in a terminal: zimrona --terminal\n";
    choice.exit_code = kNoDisplayCode;
  }
  return choice;
}
