// The media-details module: a title's details page (DetailsPage@1), gathered from the
// catalogue, the metadata provider, the library, watch progress and the ratings providers.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

std::unique_ptr<Module> new_media_details_module();

} // namespace nortavine
