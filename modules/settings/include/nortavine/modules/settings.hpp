// The settings module: preferences per account and profile (Preferences@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_settings_module();

} // namespace nortavine
