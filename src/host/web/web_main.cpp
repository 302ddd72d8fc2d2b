#include "host/web/web_main.h"

#include <emscripten.h>

#include <string>

#include "host/web/web_clock.h"
#include "host/web/web_console.h"
#include "host/web/web_page.h"
#include "platform/crt.h"
#include "platform/exit_chain.h"
#include "platform/pc_speaker.h"
#include "shell/program.h"

namespace {

std::string ClosingMessages() {
  std::string text;
  for (const std::string& message : ExitMessages()) {
    if (!text.empty()) text += "; ";
    text += message;
  }
  return text;
}

}  // namespace

// The topic and passage that the next start-ups choose, when allowed (0, 0: the first open ones):
// the workshop's "play now" on the passage being written.
extern "C" EMSCRIPTEN_KEEPALIVE void zimrona_first_choice(int topic, int passage) {
  AskFirstChoice(topic, passage);
}

void RunOnWebPage() {
  WebConsole& console = PageConsole();
  SetConsoleBackend(&console);
  for (;;) {
    ResetAllRooms();
    ResetSpeaker();
    StartPageClock();
    console.DropKeys();
    console.TakeRestart();
    PagePrepareFiles();
    PageGameStarted();
    RunZimrona();
    if (console.TakeRestart()) continue;  // new files: straight into a new game
    // The last screen stays, with the end line under it, until a key starts the game afresh.
    PresentScreen();
    PageGameEnded(ClosingMessages());
    console.WaitForAnyKey();
  }
}
