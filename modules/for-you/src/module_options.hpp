// For tests and benchmarks: the module with every service call awaited one after the other
// when `concurrent` is false.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine::for_you {

std::unique_ptr<Module> new_module_with_options(bool concurrent);

} // namespace nortavine::for_you
