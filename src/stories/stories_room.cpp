/*
 * Resets the room by handing each of its three parts to that part's own reset.
 */
#include "stories/stories_room.h"

#include "stories/passage.h"
#include "stories/story_index.h"
#include "stories/story_store.h"

void ResetStories() {
  ResetStoryStore();
  ResetStoryIndex();
  ResetPassage();
}
