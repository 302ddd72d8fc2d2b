/*
 * Finds SDL2 at run time and fills a table of its calls by name; the outcome is kept, so a failed
 * load is never retried and later callers get the same error.
 */
#include "host/sdl/sdl_library.h"

#include <dlfcn.h>

namespace {

struct Loaded {
  SdlLibrary calls;
  bool ok = false;
  std::string error;
};

Loaded Load() {
  Loaded loaded;
  // RTLD_NOW makes a library with unresolved functions fail here, not in the middle of a later
  // call.
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    loaded.error = std::string("cannot load SDL: ") + (why != nullptr ? why : "unknown reason");
    return loaded;
  }
// For SDL_Init this looks up "SDL_Init" into calls.SDL_Init; the first name not found returns from
// Load with ok still false.
#define ZIMRONA_SDL_RESOLVE(name)                                                           \
  loaded.calls.name = reinterpret_cast<decltype(loaded.calls.name)>(dlsym(library, #name)); \
  if (loaded.calls.name == nullptr) {                                                       \
    loaded.error = "the SDL library lacks " #name;                                          \
    return loaded;                                                                          \
  }
  ZIMRONA_SDL_CALLS(ZIMRONA_SDL_RESOLVE)
#undef ZIMRONA_SDL_RESOLVE
  loaded.ok = true;
  return loaded;
}

}  // namespace

const SdlLibrary* LoadSdl(std::string& error) {
  // Once, on whichever thread asks first; a second asking at the same time waits for it.
  static const Loaded loaded = Load();
  if (!loaded.ok) {
    error = loaded.error;
    return nullptr;
  }
  return &loaded.calls;
}
