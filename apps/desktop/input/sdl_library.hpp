// SDL2, opened at run time by the game-controller thread. The declarations come from SDL's own
// headers; the functions are looked up in the household's library when the thread starts, so the
// app neither loads SDL nor its own libraries before the first frame, and a machine without SDL
// still runs Nortavine, only without game controllers.
#pragma once

#include <SDL.h>

#include <expected>
#include <memory>
#include <string>

namespace nortavine::desktop {

struct SdlLibrary {
    std::string path; // what was opened, for the log
#define NORTAVINE_SDL_FUNCTIONS(X)                                                                                    \
    X(SDL_SetHint)                                                                                                    \
    X(SDL_Init)                                                                                                       \
    X(SDL_WasInit)                                                                                                    \
    X(SDL_QuitSubSystem)                                                                                              \
    X(SDL_Quit)                                                                                                       \
    X(SDL_GetError)                                                                                                   \
    X(SDL_ThreadID)                                                                                                   \
    X(SDL_AddEventWatch)                                                                                              \
    X(SDL_DelEventWatch)                                                                                              \
    X(SDL_PollEvent)                                                                                                  \
    X(SDL_GameControllerOpen)                                                                                         \
    X(SDL_GameControllerClose)                                                                                        \
    X(SDL_GameControllerGetJoystick)                                                                                  \
    X(SDL_GameControllerPath)                                                                                         \
    X(SDL_JoystickInstanceID)                                                                                         \
    X(SDL_JoystickIsVirtual)
#define NORTAVINE_SDL_POINTER(name) decltype(&::name) name = nullptr;
    NORTAVINE_SDL_FUNCTIONS(NORTAVINE_SDL_POINTER)
#undef NORTAVINE_SDL_POINTER
};

using SdlLoad = std::expected<std::shared_ptr<const SdlLibrary>, std::string>;

// Opens `path` (a file name is looked up where the dynamic linker looks) and finds every function
// above in it. The error says which library could not be opened or which function it lacks. A
// library once opened is never closed: SDL keeps threads and handlers of its own.
SdlLoad load_sdl_library(const std::string& path);

// The system's SDL 2 ("libSDL2-2.0.so.0"), loaded on the first call from any thread and kept, as
// is the error when it could not be.
const SdlLoad& system_sdl_library();

} // namespace nortavine::desktop
