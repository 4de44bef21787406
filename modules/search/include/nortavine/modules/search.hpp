// The search module: the search page with the profile's recent searches.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_search_module();

} // namespace nortavine
