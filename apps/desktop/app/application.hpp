// The whole life of the desktop application: toolkit, module host, root window, event loop,
// and the ordered shutdown after it.
#pragma once

#include "nortavine/host/host.hpp"

#include <span>

namespace nortavine::desktop {

// The modules this executable carries, one object per composition id, in composition order.
LinkedModules build_module_list();

// Returns the process exit code: 0 after a normal close, 1 after a fatal start-up error.
int run_application(int& argc, char** argv, std::span<const CompositionEntry> composition, LinkedModules modules);

} // namespace nortavine::desktop
