// The preferences store: short texts under a key, one database per account (and one for
// callers without an account), one scope per profile inside it.
#include "nortavine/modules/settings.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/storage/module_store.hpp"

namespace nortavine {
namespace settings {
namespace {

// The default scope is '' rather than NULL because SQLite treats NULLs as distinct in a key, which
// would allow several default rows. The primary key is also what makes INSERT OR REPLACE overwrite
// a pair instead of adding a second row.
constexpr std::string_view kMigrations[] = {
    R"sql(-- Preferences. profile is '' for the account's default scope.
CREATE TABLE preferences (
    profile TEXT NOT NULL,
    key TEXT NOT NULL,
    value TEXT NOT NULL,
    PRIMARY KEY (profile, key)
);)sql",
};

// Instances must be owned by a shared_ptr, because both operations call shared_from_this().
class Service final : public PreferencesService, public std::enable_shared_from_this<Service> {
public:
    Service(StorageLocation location, RuntimeHandle runtime)
        : store_(std::move(runtime), std::move(location), kMigrations) {}

private:
    ModuleStore store_;

public:
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState identity, std::string key) override {
        // Holds the service, and with it store_, alive while the coroutine is suspended, even if
        // the caller lets go of its pointer.
        auto self = shared_from_this();
        std::string profile = identity.profile_column();
        // Capturing by reference works because key and profile live in the coroutine frame, which
        // outlasts the awaited call.
        auto work = [&key, &profile](Database& db) -> std::expected<std::optional<std::string>, StorageError> {
            // The profile's own row first, else the account's default scope.
            auto select = db.prepare("SELECT value FROM preferences WHERE key = ?1 AND (profile = ?2 OR profile = '') "
                                     "ORDER BY profile = ?2 DESC LIMIT 1");
            if (!select) return std::unexpected(select.error());
            // "profile = ?2" is 1 for the profile's own row and 0 for the default, so descending
            // order puts the own row first. The choice looks at rows, not values: an own value of
            // '' still hides a default of "on".
            select->bind(1, key).bind(2, profile);
            auto row = select->step();
            if (!row) return std::unexpected(row.error());
            // No row is a success without a value, distinct from the storage errors above.
            if (!*row) return std::optional<std::string>();
            // The text is copied because SQLite's column memory does not outlive the statement,
            // which ends with this lambda.
            return std::optional<std::string>(std::string(select->column_text(0)));
        };
        auto value = co_await store_.for_identity(identity, std::move(work));
        if (!value) co_return storage_error_for_user(std::move(value.error()));
        co_return std::move(*value);
    }

    Task<ServiceResult<void>> set_preference(IdentityState identity, std::string key, std::string value) override {
        auto self = shared_from_this();
        // The limit counts bytes, not characters, and a value of exactly the maximum passes.
        // Checking before the store is used means a refused write creates no database.
        if (value.size() > max_preference_value_bytes)
            co_return std::unexpected(make_request_error("That value is too long."));
        std::string profile = identity.profile_column();
        auto work = [&key, &value, &profile](Database& db) {
            auto insert = db.prepare("INSERT OR REPLACE INTO preferences (profile, key, value) VALUES (?1, ?2, ?3)");
            // The type is spelled out because the lambda's return type is deduced, so this return
            // must match that of run().
            if (!insert) return std::expected<void, StorageError>(std::unexpect, insert.error());
            insert->bind(1, profile).bind(2, key).bind(3, value);
            return insert->run();
        };
        auto stored = co_await store_.for_identity(identity, std::move(work));
        if (!stored) co_return std::unexpected(storage_error_for_user(std::move(stored.error())));
        co_return ServiceResult<void>{};
    }
};

class SettingsModule final : public Module {
public:
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto service = std::make_shared<Service>(context.storage_location(), context.spawner()->runtime());
        return context.provide(capability_preferences(), service);
    }
};

} // namespace
} // namespace settings

std::unique_ptr<Module> new_settings_module() { return std::make_unique<settings::SettingsModule>(); }

} // namespace nortavine
