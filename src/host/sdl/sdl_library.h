// SDL, for the window's video and the speaker's sound alike: loaded when first wanted (a game in
// the terminal never loads SDL's video, nor the many libraries it pulls in; the sound loads it on
// its own thread), once, with every call either of them makes.
#pragma once

#include <SDL.h>

#include <string>

#define ZIMRONA_SDL_CALLS(X)            \
  X(SDL_SetHint)                        \
  X(SDL_Init)                           \
  X(SDL_InitSubSystem)                  \
  X(SDL_QuitSubSystem)                  \
  X(SDL_GetError)                       \
  X(SDL_GetCurrentVideoDriver)          \
  X(SDL_GetDisplayUsableBounds)         \
  X(SDL_CreateWindow)                   \
  X(SDL_DestroyWindow)                  \
  X(SDL_GetWindowFlags)                 \
  X(SDL_SetWindowFullscreen)            \
  X(SDL_SetWindowMinimumSize)           \
  X(SDL_ShowWindow)                     \
  X(SDL_SetWindowSize)                  \
  X(SDL_GetWindowSize)                  \
  X(SDL_GetWindowSurface)               \
  X(SDL_UpdateWindowSurface)            \
  X(SDL_UpdateWindowSurfaceRects)       \
  X(SDL_LockSurface)                    \
  X(SDL_UnlockSurface)                  \
  X(SDL_FillRect)                       \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_FreeSurface)                    \
  X(SDL_UpperBlit)                      \
  X(SDL_SetWindowIcon)                  \
  X(SDL_WaitEventTimeout)               \
  X(SDL_PollEvent)                      \
  X(SDL_PushEvent)                      \
  X(SDL_EventState)                     \
  X(SDL_StartTextInput)                 \
  X(SDL_OpenAudioDevice)                \
  X(SDL_PauseAudioDevice)               \
  X(SDL_CloseAudioDevice)               \
  X(SDL_GetAudioDeviceStatus)

struct SdlLibrary {
#define ZIMRONA_SDL_MEMBER(name) decltype(&::name) name = nullptr;
  ZIMRONA_SDL_CALLS(ZIMRONA_SDL_MEMBER)
#undef ZIMRONA_SDL_MEMBER
};

// Called by the window as it opens and by the sound's thread as it starts, whichever comes first
// (the other waits for it): the calls, or nullptr with the reason in error. Never unloaded.
const SdlLibrary* LoadSdl(std::string& error);
