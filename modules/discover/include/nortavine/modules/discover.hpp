// The discover module: browsing one catalogue at a time by type, genre and year.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_discover_module();

} // namespace nortavine
