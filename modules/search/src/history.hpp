// The search history: the newest searches of each profile, in table `history` of the
// search module's database in the signed-in account's folder.
#pragma once

#include "nortavine/storage/module_store.hpp"
#include "nortavine/storage/storage.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::search {

inline constexpr std::int64_t kRecentSearchesShown = 3;
inline constexpr std::int64_t kSearchesKept = 50;

// The module's migrations, in order.
std::span<const std::string_view> history_migrations();

// The history in the databases of the module's storage location, worked on the runtime's
// blocking pool.
class SearchHistory {
public:
    SearchHistory(RuntimeHandle runtime, StorageLocation location);

    // The newest searches of the identity's profile (its account's default scope when it has
    // none), newest first, at most kRecentSearchesShown.
    Task<std::expected<std::vector<std::string>, StorageError>> recent(const IdentityState& identity) const;

    // Records the query for the identity's profile with the current time, replacing a stored
    // spelling that differs only in ASCII letter case, then keeps the profile's kSearchesKept
    // newest rows.
    Task<std::expected<void, StorageError>> remember(const IdentityState& identity, std::string query) const;

private:
    ModuleStore store_;
};

} // namespace nortavine::search
