// The watch-progress module: records playback events as progress per profile and serves
// Progress@1 (resume points, "Continue watching", marking watched) and ProgressImport@1.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_watch_progress_module();

} // namespace nortavine
