// The plex module: builds the shared service, subscribes the watched hook and provides its
// services.
#include "nortavine/modules/plex.hpp"

#include "plex_service.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>

namespace nortavine {

namespace {

using plex::Service;

// Adapts the catalogue contract to the plex:: functions. Like the adapters below, it holds just
// the shared service and hands back the callee's task without being a coroutine itself. The
// callees here take their arguments by value, so a running task doesn't refer to the adapter.
class Catalogs final : public CatalogSourceService {
public:
    explicit Catalogs(Service service) : service_(std::move(service)) {}
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) override {
        return plex::plex_list_sections(service_, std::move(identity));
    }
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) override {
        return plex::plex_library_page(service_, std::move(identity), std::move(request));
    }

private:
    Service service_;
};

// Passes the title and the optional episode on; plex_sources answers with at most one entry, whose
// url is a reference without the server token.
class Sources final : public SourceProviderService {
public:
    explicit Sources(Service service) : service_(std::move(service)) {}
    Task<ServiceOutcome<std::vector<SourceEntry>>> sources(IdentityState identity, MediaRef title,
                                                           std::optional<EpisodeRef> episode) override {
        return plex::plex_sources(service_, std::move(identity), std::move(title), std::move(episode));
    }

private:
    Service service_;
};

// A coroutine of its own, because submit must return a task; it finishes with an empty string and
// touches no state.
Task<ServiceResult<std::string>> nothing_to_submit() { co_return std::string(); }

class Connection final : public ConnectionService {
public:
    explicit Connection(Service service) : service_(std::move(service)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return plex::plex_card(service_, std::move(identity));
    }
    // The card has no form.
    Task<ServiceResult<std::string>> submit(IdentityState, FieldValues) override { return nothing_to_submit(); }
    // The action id goes on unchecked here; telling the actions apart is left to
    // plex_connection_action.
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return plex::plex_connection_action(service_, std::move(identity), std::move(action_id));
    }

private:
    Service service_;
};

// Adds the server token to the references the other services handed out, at the moment a
// poster or a file is fetched.
class Access final : public AddressAccessService {
public:
    explicit Access(Service service) : service_(std::move(service)) {}
    Task<ServiceResult<std::string>> resolve(IdentityState identity, std::string reference) override {
        return plex::plex_resolve(service_, std::move(identity), std::move(reference));
    }

private:
    Service service_;
};

// Keeps what is needed to build the service until register_module is called. Nothing is created or
// subscribed in the constructor.
class PlexModule final : public Module {
public:
    PlexModule(std::shared_ptr<CredentialStore> credentials, plex::Endpoints endpoints, SignInClock clock)
        : credentials_(std::move(credentials)), endpoints_(std::move(endpoints)), clock_(std::move(clock)) {}

    // Stops at the first provide_named that fails and returns its error, so the services after it
    // aren't provided.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto spawner = context.spawner();
        // One instance stands behind the hook and the four adapters, so they share its state, such
        // as the record behind first_watched. The members are passed as copies and stay usable in
        // the module.
        auto service = std::make_shared<plex::PlexService>(endpoints_, credentials_, clock_, spawner);
        // The lambda captures the shared pointer by value, which keeps the service alive for as
        // long as the bus holds the subscription, whatever happens to the module object.
        context.event_bus()->subscribe(
            [service](const HostEvent& event) { plex::plex_watched_hook(service, event); });
        if (auto provided =
                context.provide_named<CatalogSourceService>("CatalogSourcePlex", std::make_shared<Catalogs>(service));
            !provided)
            return provided;
        if (auto provided =
                context.provide_named<SourceProviderService>("SourceProviderPlex", std::make_shared<Sources>(service));
            !provided)
            return provided;
        if (auto provided =
                context.provide_named<ConnectionService>("ConnectionPlex", std::make_shared<Connection>(service));
            !provided)
            return provided;
        // The last registration's result is also the result of the whole method.
        return context.provide_named<AddressAccessService>("AddressAccessPlex", std::make_shared<Access>(service));
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
    plex::Endpoints endpoints_;
    SignInClock clock_;
};

} // namespace

// Resolves the account endpoints once, at construction, so a later change of the configured
// address doesn't reach a module already built.
std::unique_ptr<Module> new_plex_module(std::shared_ptr<CredentialStore> credentials, PlexOptions options) {
    // A clock given in the options replaces the system clock, which lets a caller control the time
    // that sign-in sees. The options were taken by value, so moving out of them is fine.
    SignInClock clock = options.clock ? std::move(*options.clock) : SignInClock::system();
    return std::make_unique<PlexModule>(std::move(credentials), plex::endpoints_from(options.account_address),
                                        std::move(clock));
}

} // namespace nortavine
