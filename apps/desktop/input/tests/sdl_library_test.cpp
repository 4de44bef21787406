// Opening SDL at run time: what is missing is named, and the library found is the one the rest of
// the process uses (the controller tests drive SDL's virtual controllers through their own link).
#include "input/sdl_library.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace nortavine::desktop;

namespace {

TEST(SdlLibrary, NamesWhatIsMissing) {
    struct Case {
        const char* path;
        const char* error_has;
    };
    const Case cases[] = {
        // No such file anywhere the dynamic linker looks.
        {"libnortavine-no-such-sdl.so.0", "SDL could not be loaded: libnortavine-no-such-sdl.so.0"},
        // A library that opens but is not SDL: the first function looked up is named.
        {"libm.so.6", "SDL at libm.so.6 has no SDL_SetHint"},
        // A path that is not a library at all.
        {"/proc/self/status", "SDL could not be loaded: /proc/self/status"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const SdlLoad loaded = load_sdl_library(c.path);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find(c.error_has), std::string::npos) << loaded.error();
    }
}

TEST(SdlLibrary, SystemLibraryIsTheProcesssOwnSdl) {
    const SdlLoad& loaded = system_sdl_library();
    ASSERT_TRUE(loaded) << loaded.error();
    const SdlLibrary& sdl = **loaded;
    EXPECT_EQ(sdl.path, "libSDL2-2.0.so.0");
    // The same functions as the ones this test links: one SDL, one event queue, one set of
    // controllers for the thread and for whoever else in the process uses SDL.
    EXPECT_EQ(sdl.SDL_PollEvent, &::SDL_PollEvent);
    EXPECT_EQ(sdl.SDL_GameControllerOpen, &::SDL_GameControllerOpen);
    EXPECT_EQ(sdl.SDL_ThreadID, &::SDL_ThreadID);
    // Kept: asking again answers the same library.
    EXPECT_EQ(system_sdl_library()->get(), loaded->get());
}

} // namespace
