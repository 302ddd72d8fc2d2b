// The game on a web page: game after game, each afresh, for as long as the page is open.
#pragma once

// Called by main on the page with the whole game, the reset of every room and the way to ask for
// the first topic and passage of the next start-ups (the workshop's "play now"); never returns.
[[noreturn]] void RunOnWebPage(int (*program)(), void (*reset_rooms)(),
                               void (*ask_first_choice)(int topic, int passage));
