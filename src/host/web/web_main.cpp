#include "host/web/web_main.h"

#include <emscripten.h>

#include <string>
#include <vector>

#include "host/run/game_host.h"
#include "host/web/private/web_clock.h"
#include "host/web/private/web_console.h"
#include "host/web/private/web_page.h"
#include "platform/crt.h"
#include "platform/pc_speaker.h"

namespace {

// The page's pieces for the hosts' runner: each game starts on the files of the moment, and its
// last screen stays with the end line under it.
class PagePieces : public GameHost {
 public:
  int Open() override;
  ConsoleBackend& Console() override { return PageConsole(); }
  void SetRunning(bool) override {}
  void GiveBack() override;
  void ShowEndMessages(const std::vector<std::string>& messages) override;
  // New files were picked during the game: straight into a new game.
  bool Restarted() const { return restarted_; }

 private:
  bool given_back_ = false;
  bool restarted_ = false;
};

int PagePieces::Open() {
  given_back_ = false;
  restarted_ = false;
  PageConsole().DropKeys();
  PageConsole().TakeRestart();
  PagePrepareFiles();
  PageGameStarted();
  return 0;
}

void PagePieces::GiveBack() {
  if (given_back_) return;
  given_back_ = true;
  restarted_ = PageConsole().TakeRestart();
  // The last screen stays, with the end line under it, until a key starts the game afresh.
  if (!restarted_) PresentScreen();
}

void PagePieces::ShowEndMessages(const std::vector<std::string>& messages) {
  if (restarted_) return;
  std::string text;
  for (const std::string& message : messages) {
    if (!text.empty()) text += "; ";
    text += message;
  }
  PageGameEnded(text);
}

PagePieces pieces;

}  // namespace

void (*first_choice)(int, int) = nullptr;

// The topic and passage that the next start-ups choose, when allowed (0, 0: the first open ones):
// the workshop's "play now" on the passage being written.
extern "C" EMSCRIPTEN_KEEPALIVE void zimrona_first_choice(int topic, int passage) {
  if (first_choice != nullptr) first_choice(topic, passage);
}

void RunOnWebPage(int (*program)(), void (*reset_rooms)(), void (*ask_first_choice)(int, int)) {
  first_choice = ask_first_choice;
  PageSetNamedKeys(PageNamedKeys());
  for (;;) {
    reset_rooms();
    ResetSpeaker();
    StartPageClock();
    RunOnHost(pieces, program);
    if (!pieces.Restarted()) PageConsole().WaitForAnyKey();
  }
}
