// The six pages of help, opened with F1 from the settings screen and its pickers.
#pragma once

// Shows the pages in turn; returns with LastKey 27. The caller restores its own screen.
void ShowHelp();
void ShowHelpPage(int page);
