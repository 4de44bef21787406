// The link store: per local account, which outside account is linked, when its add-ons were
// last mirrored and which add-ons the mirroring installed itself (the account's module
// database, tables `link` and `synced`), and the session kept in the credential store under
// "stremio-session:<account id>". The session never enters the database.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/services/addon_sync.hpp"
#include "nortavine/storage/module_store.hpp"

#include <compare>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::stremio_sync {

inline constexpr std::string_view kTargetCatalog = "catalog";
inline constexpr std::string_view kTargetSource = "source";

// One row of `synced`: an add-on address and the list it was installed into.
struct SyncedPair {
    std::string url;
    std::string target; // "catalog" or "source"
    friend auto operator<=>(const SyncedPair&, const SyncedPair&) = default;
};

using SyncedSet = std::set<SyncedPair>;

// Exact, case-sensitive comparison of both texts.
bool synced_contains(const SyncedSet& set, std::string_view url, std::string_view target);

std::span<const std::string_view> link_migrations();

// "stremio-session:" + the account id as 32 lowercase hex digits.
std::string session_entry_name(AccountId account);

// A credential call that failed: the store's own text (for the log only), or a blocking task
// that did not run to its end.
struct CredentialFailure {
    bool task_failed = false;
    std::string text;
};

// "credential task failed: " + the reason; or, for the store's own failure, logs
// "[stremio-sync] " + its text and gives "The system credential store isn't available.".
// Both not transient, kind Failed.
ServiceError credential_failure_for_user(const CredentialFailure& failure);

class LinkStore {
public:
    LinkStore(ModuleStore store, std::shared_ptr<CredentialStore> credentials)
        : store_(std::move(store)), credentials_(std::move(credentials)) {}

    const ModuleStore& store() const { return store_; }
    const RuntimeHandle& runtime() const { return store_.runtime(); }
    std::filesystem::path database_path(AccountId account) const { return store_.account_path(account); }

    // The link row and the number of distinct synced addresses; a failure is the user's
    // storage error (logged by the storage layer). The reads never create the database: with
    // none the account is not linked and has no synced records.
    Task<ServiceResult<LinkStatus>> read_link_status(std::filesystem::path path) const;
    Task<std::expected<SyncedSet, StorageError>> read_synced_addons(std::filesystem::path path) const;
    // Writes the link row with no last sync time; `synced` is left as it is.
    Task<std::expected<void, StorageError>> save_link(std::filesystem::path path, std::string email) const;
    // In one transaction: `synced` becomes exactly `pairs` and the last sync time `now`.
    Task<std::expected<void, StorageError>> record_sync(std::filesystem::path path, std::vector<SyncedPair> pairs,
                                                       std::int64_t now) const;
    // Removes the session entry, then empties both tables; a credential failure leaves the
    // tables as they were.
    Task<ServiceResult<void>> forget_link(std::filesystem::path path, AccountId account) const;

    Task<std::expected<std::optional<std::string>, CredentialFailure>> read_session(AccountId account) const;
    Task<std::expected<void, CredentialFailure>> write_session(AccountId account, std::string session) const;

private:
    ModuleStore store_;
    std::shared_ptr<CredentialStore> credentials_;
};

} // namespace nortavine::stremio_sync
