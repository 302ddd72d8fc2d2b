// The stories room as a whole: the line store, the topic index and the loaded passage.
#pragma once

// Puts the room back as it was before start-up, for a fresh game on the page and for the tests:
// the store, the index and the passage empty.
void ResetStories();
