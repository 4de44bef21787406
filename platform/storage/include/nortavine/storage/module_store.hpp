// One shape for every module's store: where its databases lie, its migrations, and its
// database work on the runtime's blocking pool.
//
//   ModuleStore store(runtime, context.storage_location(), kMigrations);
//   auto work = [&](Database& db) { return read_rows(db); };   // a named local (g++ 12)
//   auto rows = co_await store.for_identity(identity, std::move(work));
#pragma once

#include "nortavine/storage/storage.hpp"

#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace nortavine {

class ModuleStore {
public:
    // The migration texts must outlive the store (modules keep them in static arrays).
    ModuleStore(RuntimeHandle runtime, StorageLocation location, std::span<const std::string_view> migrations)
        : runtime_(std::move(runtime)), location_(std::move(location)), migrations_(migrations) {}

    const RuntimeHandle& runtime() const { return runtime_; }
    const StorageLocation& location() const { return location_; }
    std::span<const std::string_view> migrations() const { return migrations_; }

    std::filesystem::path global_path() const { return global_database_path(location_); }
    std::filesystem::path account_path(std::optional<AccountId> account) const {
        return account_database_path(location_, account);
    }
    std::filesystem::path identity_path(const IdentityState& identity) const {
        return account_database_path(location_, identity);
    }

    // Runs `work` on the database at `path` (see run_database_task).
    template <class Work>
    auto at(std::filesystem::path path, Work work) const {
        return run_database_task(runtime_, std::move(path), migrations_, std::move(work));
    }
    // The module's global database.
    template <class Work>
    auto global(Work work) const {
        return at(global_path(), std::move(work));
    }
    // The account's database (the anonymous one for no account).
    template <class Work>
    auto account(std::optional<AccountId> id, Work work) const {
        return at(account_path(id), std::move(work));
    }
    // The database of the identity's account; the profile plays no part.
    template <class Work>
    auto for_identity(const IdentityState& identity, Work work) const {
        return at(identity_path(identity), std::move(work));
    }
    // Like `at`, but a database file that does not exist yet is neither created nor migrated:
    // the answer is then an empty optional and nothing is written.
    template <class Work>
    auto existing(std::filesystem::path path, Work work) const {
        return run_existing_database_task(runtime_, std::move(path), migrations_, std::move(work));
    }

private:
    RuntimeHandle runtime_;
    StorageLocation location_;
    std::span<const std::string_view> migrations_;
};

} // namespace nortavine
