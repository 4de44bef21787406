// The sources module: the streams of a title from the account's source add-ons and every
// source provider, their ranking, the remembered choice, subtitles, and the account's source
// add-ons (Sources@1, Subtitles@1, SourceAddons@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_sources_module();

} // namespace nortavine
