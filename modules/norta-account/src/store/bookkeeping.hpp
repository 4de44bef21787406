// The restore's bookkeeping in the account's own norta-account database: which local profile
// stands for each website profile, and which version of each website record was already
// restored, so that a later restore maps profiles the same way and applies only what changed.
// Every row is keyed by the website user as well, so one local account linked to different
// website users over time keeps their bookkeeping apart. Credentials never come here.
#pragma once

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/storage/storage.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nortavine::norta_account {

// record key -> the largest stamp it was marked with.
using RestoredStamps = std::unordered_map<std::string, std::int64_t>;

// The module's migrations: one, which creates profile_map and restored.
std::span<const std::string_view> bookkeeping_migrations();

// <data folder>/accounts/<account>/norta-account.sqlite
std::filesystem::path bookkeeping_path(const StorageLocation& location, AccountId account);

// A fresh local profile id: 16 random bytes with the version-4 and variant bits set.
ProfileId new_local_profile_id();

class RestoreBookkeeping {
public:
    RestoreBookkeeping(RuntimeHandle runtime, std::filesystem::path database)
        : runtime_(std::move(runtime)), database_(std::move(database)) {}

    const std::filesystem::path& database() const { return database_; }

    // Every restored row of the website user (empty when there is none).
    Task<std::expected<RestoredStamps, StorageError>> restored_versions(std::string website_user) const;
    // The local profile the website profile maps to; a missing mapping, or one that does not
    // read as a profile id, is replaced by a fresh id, which is stored and returned.
    Task<std::expected<ProfileId, StorageError>> local_profile_for(std::string website_user,
                                                                   std::string remote_profile) const;
    // The row of the key holds the larger of its stamp and `modified` afterwards.
    Task<std::expected<void, StorageError>> mark_restored(std::string website_user, std::string record_key,
                                                          std::int64_t modified) const;
    // mark_restored for each (key, stamp), all in one transaction.
    Task<std::expected<void, StorageError>> mark_all_restored(
        std::string website_user, std::vector<std::pair<std::string, std::int64_t>> stamps) const;
    // remote profile -> local profile of every usable mapping of the website user. Reading
    // never creates the database: an account that was never restored has no mappings.
    Task<std::expected<std::map<std::string, ProfileId>, StorageError>> profile_mappings(
        std::string website_user) const;

private:
    RuntimeHandle runtime_;
    std::filesystem::path database_;
};

} // namespace nortavine::norta_account
