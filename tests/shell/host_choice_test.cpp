// Which host the game starts in, from its arguments, the display and standard input.
#include "shell/host_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls ChooseHost with argument lists and two flags, one for a display and one for standard input
// being a terminal, and checks the host, scale, refusal and exit code it returns. An accepted
// choice has an empty refusal and code 0, while a refused one has a message and a code of its own.
// With no arguments, the window is expected only when there is a display and input is not a
// terminal.
TEST(HostChoice, ArgumentsAndThePlaceChooseTheHost) {
  struct Case {
    const char* name;
    std::vector<std::string_view> arguments;
    bool display, input_terminal;
    Host host;
  };
  // A host argument outweighs the input flag, while a scale argument leaves the host to the flags:
  // --scale=whole alone, with a display and no input terminal, still gives the window.
  const Case cases[] = {
      {"a desktop's menu", {}, true, false, Host::kWindow},
      {"a terminal on a desktop", {}, true, true, Host::kTerminal},
      {"a console without a display", {}, false, true, Host::kTerminal},
      {"no display, no terminal: the terminal says what it needs",
       {},
       false,
       false,
       Host::kTerminal},
      {"--window from a terminal", {"--window"}, true, true, Host::kWindow},
      {"--terminal from a desktop's menu", {"--terminal"}, true, false, Host::kTerminal},
      {"--terminal without a display", {"--terminal"}, false, true, Host::kTerminal},
      {"whole factors from a desktop's menu", {"--scale=whole"}, true, false, Host::kWindow},
      {"whole factors after --window", {"--window", "--scale=whole"}, true, true, Host::kWindow},
      {"the scale first", {"--scale=sharp", "--window"}, true, true, Host::kWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostChoice choice = ChooseHost(c.arguments, c.display, c.input_terminal);
    EXPECT_EQ(choice.host, c.host);
    EXPECT_EQ(choice.refusal, "");
    EXPECT_EQ(choice.exit_code, 0);
  }
}

TEST(HostChoice, TheScaleIsWhatTheArgumentSays) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::optional<ScaleMode> scale;
  };
  // Without a scale argument the result is nullopt, not a default mode, so a caller can tell that
  // nothing was asked for. The scale is kept beside --terminal too.
  const Case cases[] = {
      {{}, std::nullopt},
      {{"--window"}, std::nullopt},
      {{"--scale=whole"}, ScaleMode::kWhole},
      {{"--scale=sharp", "--window"}, ScaleMode::kSharp},
      {{"--terminal", "--scale=whole"}, ScaleMode::kWhole},
  };
  for (const Case& c : cases) {
    const HostChoice choice = ChooseHost(c.arguments, true, false);
    EXPECT_EQ(choice.refusal, "");
    EXPECT_EQ(choice.scale, c.scale);
  }
}

TEST(HostChoice, AnythingElseIsRefusedAndNamed) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string named;
  };
  // In a clash the later argument is the one named: --window then --terminal names --terminal. The
  // quotation marks are part of the searched text, so even an empty argument is visible in the
  // message.
  const Case cases[] = {
      {{"--help"}, "\"--help\""},
      {{"stories.dat"}, "\"stories.dat\""},
      {{"--window", "--terminal"}, "\"--terminal\""},
      {{"--terminal", "-x"}, "\"-x\""},
      {{"--window", "--window"}, "\"--window\""},
      {{"--scale=whole", "--scale=sharp"}, "\"--scale=sharp\""},
      {{"--scale=big"}, "\"--scale=big\""},
      {{"--scale", "whole"}, "\"--scale\""},
      {{""}, "\"\""},
      // What the message shows cannot act on the terminal.
      {{"\x1b[2J"}, "\"?[2J\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    // Both flags are true, so a missing display cannot be the cause of the refusal.
    const HostChoice choice = ChooseHost(c.arguments, true, true);
    EXPECT_EQ(choice.exit_code, kBadArgumentsCode);
    EXPECT_NE(choice.refusal.find("--window or --terminal"), std::string::npos) << choice.refusal;
    EXPECT_NE(choice.refusal.find(c.named), std::string::npos) << choice.refusal;
  }
  // An argument of 5000 characters must be shortened in the message, which has to stay under 200.
  // The string is a named variable because the view in the list does not own its characters.
  const std::string long_argument(5000, 'x');
  const std::vector<std::string_view> arguments = {long_argument};
  EXPECT_LT(ChooseHost(arguments, true, true).refusal.size(), 200U);
}

TEST(HostChoice, AWindowWithoutADisplayIsRefusedWithTheWayToATerminal) {
  const std::vector<std::string_view> arguments = {"--window"};
  // Input is a terminal here, yet an explicit --window is refused and not quietly turned into a
  // terminal run.
  const HostChoice choice = ChooseHost(arguments, false, true);
  EXPECT_EQ(choice.exit_code, kNoDisplayCode);
  EXPECT_NE(choice.refusal.find("DISPLAY"), std::string::npos);
  EXPECT_NE(choice.refusal.find("--terminal"), std::string::npos);
}

}  // namespace
