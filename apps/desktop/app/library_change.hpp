// Saving a title to the household's library or removing it: what the details page's library
// button and a card's menu both ask of Library@1, in the background.
#pragma once

#include "nortavine/contracts/services/library.hpp"

#include <memory>

namespace nortavine::desktop {

// Saves `title` (`save`) or removes it; the task owns the service handle for its whole run.
Task<ServiceResult<void>> change_library(std::shared_ptr<LibraryService> library, IdentityState identity, MediaRef title,
                                         bool save);

} // namespace nortavine::desktop
