// Library@1: each profile's saved titles ("Add to Library"), newest save first.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <string_view>
#include <vector>

namespace nortavine {

inline constexpr std::string_view kLibrarySignIn = "Sign in to save titles to your library.";

class LibraryService {
public:
    virtual ~LibraryService() = default;
    // The scope's saved titles, the newest save first; empty when there are none.
    virtual Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState identity) = 0;
    virtual Task<ServiceOutcome<bool>> is_saved(IdentityState identity, MediaId title) = 0;
    // Saves (or saves again, moving it to the front) and publishes LibraryChanged.
    virtual Task<ServiceResult<void>> save(IdentityState identity, MediaRef title) = 0;
    // Removes (also when it was not saved) and publishes LibraryChanged.
    virtual Task<ServiceResult<void>> remove(IdentityState identity, MediaId title) = 0;
    // Saves each title not saved yet, in the order given, as save would one at a time, and
    // answers for each whether it was saved now (false: it was saved already and stays as it
    // was). A library that stores them does it in one transaction (a restore brings thousands);
    // this one asks is_saved and save for one title after the other.
    virtual Task<ServiceResult<std::vector<bool>>> save_unsaved(IdentityState identity, std::vector<MediaRef> titles) {
        std::vector<bool> saved_now;
        saved_now.reserve(titles.size());
        for (auto& title : titles) {
            auto saved = co_await is_saved(identity, title.id);
            if (saved.is_ready() && saved.value()) {
                saved_now.push_back(false);
                continue;
            }
            auto stored = co_await save(identity, std::move(title));
            if (!stored) co_return std::unexpected(std::move(stored.error()));
            saved_now.push_back(true);
        }
        co_return saved_now;
    }
};

} // namespace nortavine
