/*
 * Opens libmpv at run time and hands out a table of its functions. load_mpv_library picks one
 * candidate and passes it to open_at, which loads it, fills in the pointers and checks the API
 * version before sharing the table as const. The first candidate that applies is final: if it
 * fails to open, its error is returned and no later place is tried.
 */
#include "mpv_library.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

namespace nortavine::media_player {
namespace {

std::string last_dl_error() {
    const char* text = dlerror();
    return text ? std::string(text) : std::string("unknown error");
}

std::expected<std::shared_ptr<const MpvLibrary>, std::string> open_at(const std::string& path) {
    // Reading the pending error also clears it, so text left by an earlier dl call is dropped
    // here.
    dlerror();
    // Never closed: libmpv keeps threads of its own for the life of the process.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return std::unexpected("libmpv could not be loaded: " + last_dl_error());
    auto library = std::make_shared<MpvLibrary>();
    library->path = path;
// Each expansion returns from open_at at the first name that is not found, so a table that reaches
// a caller has no null pointer.
#define NORTAVINE_MPV_LOOKUP(name)                                                                                    \
    library->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));                                        \
    if (!library->name) return std::unexpected("libmpv at " + path + " has no " #name);
    NORTAVINE_MPV_FUNCTIONS(NORTAVINE_MPV_LOOKUP)
#undef NORTAVINE_MPV_LOOKUP
    const unsigned long version = library->mpv_client_api_version();
    // The major version sits above the low 16 bits: 0x20003 is 2.3. Only the major must match; a
    // differing minor passes.
    if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16))
        return std::unexpected("libmpv at " + path + " speaks client API " + std::to_string(version >> 16) + "." +
                               std::to_string(version & 0xffff) + ", this build needs " +
                               std::to_string(MPV_CLIENT_API_VERSION >> 16) + ".x");
    return std::shared_ptr<const MpvLibrary>(std::move(library));
}

std::optional<std::filesystem::path> beside_executable() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    auto candidate = executable.parent_path() / "libmpv.so.2";
    if (!std::filesystem::exists(candidate, error)) return std::nullopt;
    return candidate;
}

} // namespace

std::expected<std::shared_ptr<const MpvLibrary>, std::string>
load_mpv_library(const std::optional<std::filesystem::path>& explicit_path) {
    if (explicit_path) return open_at(explicit_path->string());
    // A variable that is set but empty counts as unset.
    if (const char* chosen = std::getenv("NORTAVINE_LIBMPV"); chosen && *chosen) return open_at(chosen);
    if (auto local = beside_executable()) return open_at(local->string());
    // A bare name without a slash makes dlopen search the system's library folders.
    return open_at("libmpv.so.2");
}

} // namespace nortavine::media_player
