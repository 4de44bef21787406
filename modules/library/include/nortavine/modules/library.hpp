// The library module: each profile's saved titles (Library@1) and the Library page
// (LibraryPage@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_library_module();

} // namespace nortavine
