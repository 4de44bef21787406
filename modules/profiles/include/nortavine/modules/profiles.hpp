// The profiles module: household profiles per account (Profiles@1, ProfileImport@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_profiles_module();

} // namespace nortavine
