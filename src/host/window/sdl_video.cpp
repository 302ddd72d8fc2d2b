/*
 * Opens the SDL library at run time and looks up each listed call by its name, giving callers one
 * shared table of function pointers, or nullptr with the reason in error.
 */
#include "host/window/private/sdl_video.h"

#include <dlfcn.h>

const SdlVideo* LoadSdlVideo(std::string& error) {
  static SdlVideo calls;
  static bool loaded = false;
  if (loaded) return &calls;
  // The same library the sound loads; loading it twice gives the one copy.
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = std::string("cannot load SDL: ") + (why != nullptr ? why : "unknown reason");
    return nullptr;
  }
  // Filled apart from calls: a missing symbol returns before the copy, so loaded stays false and a
  // later call tries again.
  SdlVideo found;
#define ZIMRONA_SDL_RESOLVE(name)                                             \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name)); \
  if (found.name == nullptr) {                                                \
    error = "the SDL library lacks " #name;                                   \
    return nullptr;                                                           \
  }
  ZIMRONA_SDL_VIDEO_CALLS(ZIMRONA_SDL_RESOLVE)
#undef ZIMRONA_SDL_RESOLVE
  calls = found;
  loaded = true;
  return &calls;
}
