// The game on a web page: game after game, each afresh, for as long as the page is open.
#pragma once

// Called by main on the page; never returns.
[[noreturn]] void RunOnWebPage();
