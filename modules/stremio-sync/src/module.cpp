// The stremio-sync module: builds the shared state, subscribes the identity hook and provides
// AddonSync@1.
#include "nortavine/modules/stremio_sync.hpp"

#include "application/sync.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>
#include <variant>

namespace nortavine {

namespace {

using stremio_sync::State;

// Each method hands its arguments and a copy of the shared state to the free function of the same
// name. The stremio_sync:: prefix is needed: a plain link_status here would find the member
// itself.
class AddonSync final : public AddonSyncService {
public:
    explicit AddonSync(State state) : state_(std::move(state)) {}
    std::string display_name() const override { return "Stremio"; }
    Task<ServiceOutcome<LinkStatus>> link_status(IdentityState identity) override {
        return stremio_sync::link_status(state_, std::move(identity));
    }
    Task<ServiceResult<LinkStatus>> link_account(IdentityState identity, std::string email,
                                                 std::string password) override {
        return stremio_sync::link_account(state_, std::move(identity), std::move(email), std::move(password));
    }
    Task<ServiceResult<void>> unlink_account(IdentityState identity) override {
        return stremio_sync::unlink_account(state_, std::move(identity));
    }
    Task<ServiceResult<SyncReport>> sync_now(IdentityState identity) override {
        return stremio_sync::sync_now(state_, std::move(identity));
    }

private:
    // The tasks take this pointer by value, so an operation still running keeps the state alive
    // after the service object is gone.
    State state_;
};

std::int64_t system_unix_now() { return static_cast<std::int64_t>(unix_now_seconds()); }

class StremioSyncModule final : public Module {
public:
    StremioSyncModule(std::shared_ptr<CredentialStore> credentials, StremioSyncOptions options)
        : credentials_(std::move(credentials)), options_(std::move(options)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto spawner = context.spawner();
        ModuleStore store(spawner->runtime(), context.storage_location(), stremio_sync::link_migrations());
        auto unix_now = options_.unix_clock ? options_.unix_clock : std::function<std::int64_t()>(system_unix_now);
        // The values follow the order of SyncState's fields. The last field, busy, is left to its
        // default, which makes one BusyAccounts; the service and the hook share it through this
        // one state, so a manual and an automatic sync see each other's claims.
        State state = std::make_shared<const stremio_sync::SyncState>(stremio_sync::SyncState{
            stremio_sync::LinkStore(std::move(store), credentials_), context.capabilities(),
            stremio_sync::account_api_base(options_.api_address), std::move(unix_now),
            options_.automatic_sync_ended});

        // On the publisher's thread: only the task is made and handed to the runtime.
        context.event_bus()->subscribe([state, spawner](const HostEvent& event) {
            const auto* changed = std::get_if<IdentityChanged>(&event);
            // Signing out also changes the identity, but leaves no account id, so nothing is
            // spawned for it. A profile carries its account's id and passes.
            if (changed == nullptr || !changed->identity.account_id()) return;
            spawner->spawn(stremio_sync::automatic_sync_task(state, changed->identity));
        });
        // The hook captured its own copy of the pointer above, so moving the last one out here
        // leaves it intact. A failure to provide the capability becomes the result of the
        // registration.
        return context.provide(capability_addon_sync(), std::make_shared<AddonSync>(std::move(state)));
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
    StremioSyncOptions options_;
};

} // namespace

std::unique_ptr<Module> new_stremio_sync_module(std::shared_ptr<CredentialStore> credentials,
                                                StremioSyncOptions options) {
    return std::make_unique<StremioSyncModule>(std::move(credentials), std::move(options));
}

} // namespace nortavine
