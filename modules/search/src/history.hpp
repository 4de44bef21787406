// The search history: the newest searches of each profile, in table `history` of the
// search module's database in the signed-in account's folder.
#pragma once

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

// The newest searches of the profile ("" is the account's default scope), newest first, at
// most kRecentSearchesShown. Opens the database; call it on the blocking pool.
std::expected<std::vector<std::string>, StorageError> load_recent_searches(const std::filesystem::path& database,
                                                                           const std::string& profile);

// Records the query for the profile with the current time, replacing a stored spelling that
// differs only in ASCII letter case, then keeps the profile's kSearchesKept newest rows.
// Opens the database; call it on the blocking pool.
std::expected<void, StorageError> store_recent_search(const std::filesystem::path& database, const std::string& profile,
                                                      const std::string& query);

} // namespace nortavine::search
