// The collections module: imported collection documents whose folders become catalogues.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_collections_module();

} // namespace nortavine
