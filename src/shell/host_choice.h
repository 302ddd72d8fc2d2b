// Which host shows the game: the window or the terminal, from the command line and the place the
// game was started in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/picture_scale.h"

enum class Host { kWindow, kTerminal };

struct HostChoice {
  Host host = Host::kTerminal;
  // How the window scales its picture, when an argument said so (--scale=whole or --scale=sharp).
  std::optional<ScaleMode> scale;
  // When not empty the game does not start: this goes to standard error, and exit_code is the
  // program's exit code.
  std::string refusal;
  int exit_code = 0;
};

// Exit codes of a refusal: an argument the game does not take, and --window without a display.
inline constexpr int kBadArgumentsCode = 2;
inline constexpr int kNoDisplayCode = 1;

// Called by main with the arguments after the program's name. --window and --terminal choose;
// without either the window opens when there is a display and standard input is no terminal (a
// desktop's menu started the game), the terminal otherwise. --scale=whole (or --scale=sharp, the
// default) may stand beside them, for the window. Anything else, or any of them twice, is
// refused.
HostChoice ChooseHost(std::span<const std::string_view> arguments, bool display_named,
                      bool input_is_terminal);
