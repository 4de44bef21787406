/*
 * Opens a shared library at run time, fills a table of function pointers by name and hands it out
 * shared and read-only, or gives an error text instead.
 */
#include "input/sdl_library.hpp"

#include <dlfcn.h>

namespace nortavine::desktop {

SdlLoad load_sdl_library(const std::string& path) {
    // Clears an error left by an earlier call, so the text read below belongs to this dlopen.
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        return std::unexpected("SDL could not be loaded: " + std::string(text ? text : path + ": unknown error"));
    }
    auto library = std::make_shared<SdlLibrary>();
    library->path = path;
    // Nothing of a library that lacks a function has run yet: it can be closed again.
#define NORTAVINE_SDL_LOOKUP(name)                                                                                    \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                        \
    if (!library->name) {                                                                                             \
        dlclose(handle);                                                                                              \
        return std::unexpected("SDL at " + path + " has no " #name);                                                  \
    }
    // Expands to one lookup per listed name, in list order; the first one missing closes the
    // library and ends the load with that name in the error.
    NORTAVINE_SDL_FUNCTIONS(NORTAVINE_SDL_LOOKUP)
#undef NORTAVINE_SDL_LOOKUP
    return std::shared_ptr<const SdlLibrary>(std::move(library));
}

const SdlLoad& system_sdl_library() {
    static const SdlLoad loaded = load_sdl_library("libSDL2-2.0.so.0");
    return loaded;
}

} // namespace nortavine::desktop
