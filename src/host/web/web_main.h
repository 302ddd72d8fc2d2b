// The game on a web page: game after game, each afresh, for as long as the page is open.
#pragma once

// Called by main on the page with the whole game and the reset of every room; never returns.
[[noreturn]] void RunOnWebPage(int (*program)(), void (*reset_rooms)());
