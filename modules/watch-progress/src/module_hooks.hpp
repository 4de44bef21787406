// For tests: the module with a hook called on its worker after each playback event it handled.
#pragma once

#include "nortavine/host/module.hpp"

#include <functional>
#include <memory>

namespace nortavine::watch_progress {

std::unique_ptr<Module> new_module_with_hook(std::function<void()> after_event);

} // namespace nortavine::watch_progress
