// The for-you module: the home page (ForYouPage@1) with its hero, Continue watching, the
// library row and catalogue rows arranged by the person, and the Home settings card
// (ConnectionHome@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_for_you_module();

} // namespace nortavine
