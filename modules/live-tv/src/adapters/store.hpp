// The account's Live TV database: favourites and recents per profile, the programme guide of
// the providers and of the extra guides, when each was stored last, the Live TV options, and
// which provider channels an extra guide supplies.
//
// The statement-level functions take an open connection (tests and benchmarks use them
// directly); the store wraps each in one task on the blocking pool over the account's file.
#pragma once

#include "application/records.hpp"
#include "nortavine/storage/module_store.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nortavine::live_tv {

std::span<const std::string_view> live_tv_migrations();

struct FavoritesAndRecents {
    std::vector<std::string> favorites; // newest first, at most 2000
    std::vector<std::string> recents;   // most recently watched first, at most 30
};

// The programmes one provider's guide gave, stored under its slot.
struct ProviderGuide {
    std::uint32_t slot = 0;
    std::vector<Programme> programmes;
};

using ProgrammeMap = std::unordered_map<std::string, std::vector<Programme>>;
using AliasMap = std::unordered_map<std::string, std::string>;

// ---------------------------------------------------------------- on an open connection

std::expected<FavoritesAndRecents, StorageError> load_favorites_and_recents_in(Database& db, std::string_view profile);
// Removes the favourite when present, else adds it, in one transaction.
std::expected<void, StorageError> toggle_favorite_in(Database& db, std::string_view profile, std::string_view channel,
                                                     std::int64_t now);
std::expected<void, StorageError> record_recent_in(Database& db, std::string_view profile, std::string_view channel,
                                                   std::int64_t now);
// The module's settings table.
inline std::expected<std::optional<std::string>, StorageError> read_setting_in(Database& db, std::string_view key) {
    return read_key_value(db, "settings", key);
}
inline std::expected<void, StorageError> write_setting_in(Database& db, std::string_view key, std::string_view value) {
    return write_key_value(db, "settings", key, value);
}
std::expected<std::vector<Programme>, StorageError> search_programmes_in(Database& db,
                                                                         const std::vector<std::string>& words,
                                                                         std::int64_t at);
std::expected<ProgrammeMap, StorageError> programmes_in_window_in(Database& db, const std::vector<std::string>& keys,
                                                                  std::int64_t from, std::int64_t to);
std::expected<std::unordered_set<std::string>, StorageError> channels_with_guide_in(Database& db, std::int64_t from,
                                                                                    std::int64_t to);
std::expected<std::vector<std::pair<std::string, std::int64_t>>, StorageError>
first_sport_starts_in(Database& db, std::int64_t from, std::int64_t to);
std::expected<AliasMap, StorageError> load_guide_aliases_in(Database& db);
std::expected<std::optional<std::int64_t>, StorageError> read_guide_fetched_unix_in(Database& db);
// Replaces the rows of the providers given (and rows of no known provider); the rows of every
// other provider and of the extra guides stay.
std::expected<void, StorageError> replace_provider_guide_in(Database& db, const std::vector<ProviderGuide>& guides,
                                                           std::int64_t fetched);
std::expected<void, StorageError> replace_extra_guide_in(Database& db, const std::vector<Programme>& programmes,
                                                         const AliasMap& aliases, std::int64_t fetched);
std::expected<void, StorageError> reset_guide_fetch_times_in(Database& db);

// ---------------------------------------------------------------- on the blocking pool

class LiveTvStore {
public:
    explicit LiveTvStore(ModuleStore store) : store_(std::move(store)) {}

    const ModuleStore& module_store() const { return store_; }
    std::filesystem::path path(const AccountId& account) const { return store_.account_path(account); }

    // Failures read as two empty lists.
    Task<FavoritesAndRecents> load_favorites_and_recents(std::filesystem::path db, std::string profile) const;
    Task<std::expected<void, StorageError>> toggle_favorite(std::filesystem::path db, std::string profile,
                                                            std::string channel) const;
    // Failures are dropped.
    Task<void> record_recent(std::filesystem::path db, std::string profile, std::string channel) const;
    // A missing key or any failure reads as the empty text.
    Task<std::string> read_setting(std::filesystem::path db, std::string key) const;
    Task<std::expected<void, StorageError>> write_setting(std::filesystem::path db, std::string key,
                                                          std::string value) const;
    Task<std::expected<std::vector<Programme>, StorageError>> search_programmes(std::filesystem::path db,
                                                                                 std::vector<std::string> words,
                                                                                 std::int64_t at) const;
    // Failures read as an empty map.
    Task<ProgrammeMap> programmes_in_window(std::filesystem::path db, std::vector<std::string> keys,
                                            std::int64_t from, std::int64_t to) const;
    Task<std::expected<std::unordered_set<std::string>, StorageError>>
    channels_with_guide(std::filesystem::path db, std::int64_t from, std::int64_t to) const;
    Task<std::expected<std::vector<std::pair<std::string, std::int64_t>>, StorageError>>
    first_sport_starts(std::filesystem::path db, std::int64_t from, std::int64_t to) const;
    // Failures read as an empty map.
    Task<AliasMap> load_guide_aliases(std::filesystem::path db) const;
    // None when never stored, forgotten, or unreadable.
    Task<std::optional<std::int64_t>> read_guide_fetched_unix(std::filesystem::path db) const;
    Task<std::expected<void, StorageError>> replace_provider_guide(std::filesystem::path db,
                                                                   std::vector<ProviderGuide> guides,
                                                                   std::int64_t fetched) const;
    Task<std::expected<void, StorageError>> replace_extra_guide(std::filesystem::path db,
                                                                std::vector<Programme> programmes, AliasMap aliases,
                                                                std::int64_t fetched) const;
    Task<std::expected<void, StorageError>> reset_guide_fetch_times(std::filesystem::path db) const;

private:
    ModuleStore store_;
};

} // namespace nortavine::live_tv
