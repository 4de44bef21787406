/*
 * Turns one saved-or-removed choice into the matching library call and passes back the service's
 * own result; a removal needs only the id.
 */
#include "app/library_change.hpp"

#include <utility>

namespace nortavine::desktop {

Task<ServiceResult<void>> change_library(std::shared_ptr<LibraryService> library, IdentityState identity, MediaRef title,
                                         bool save) {
    if (save) co_return co_await library->save(std::move(identity), std::move(title));
    co_return co_await library->remove(std::move(identity), std::move(title.id));
}

} // namespace nortavine::desktop
