// Hands a file or a web address to the desktop, which opens it with the program the user chose
// for it (the browser for a web page, the package installer for a package).
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace nortavine {

// Starts `xdg-open` (searched on PATH) with `target` as its one argument, never through a shell:
// no input, no output into our log, none of our descriptors, a session of its own. Waits up to
// 10 s for it to hand the target on; one still running then is taken as started and reaped by a
// later call. Blocks the calling thread: call it off the UI thread. An empty target, one that
// starts with '-' (xdg-open would read it as an option) and one holding a NUL byte are refused
// before anything starts. The error texts are for the log and never carry the target:
// "xdg-open could not be started: <reason>", "xdg-open ended with N", "xdg-open was stopped by a
// signal", "the address can't be handed to xdg-open".
std::expected<void, std::string> open_with_desktop(std::string_view target);

} // namespace nortavine
