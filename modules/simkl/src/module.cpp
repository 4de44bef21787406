// The simkl module: builds the shared service, subscribes its watched hook and provides the
// catalogue source and the connection card, in that order.
#include "nortavine/modules/simkl.hpp"

#include "nortavine/contracts/services/families.hpp"
#include "nortavine/system/credential_store.hpp"
#include "simkl_service.hpp"

#include <utility>

namespace nortavine {

namespace {

using simkl::Service;

// Offers the list rows to the host. It keeps no state of its own: each call passes the shared
// service on, so the rows follow the stored keys at the time of the call.
class Catalogs final : public CatalogSourceService {
public:
    explicit Catalogs(Service service) : service_(std::move(service)) {}
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) override {
        return simkl::simkl_rows(service_, std::move(identity));
    }
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) override {
        return simkl::simkl_row_items(service_, std::move(identity), std::move(request));
    }

private:
    Service service_;
};

// Adapts the host's connection calls to the functions in connection.cpp. It shares its service
// with Catalogs and the event hook, so a token saved through the card is used by the next row or
// report without a restart.
class Connection final : public ConnectionService {
public:
    explicit Connection(Service service) : service_(std::move(service)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return simkl::simkl_card(service_, std::move(identity));
    }
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override {
        return simkl::save_simkl_client_id(service_, std::move(identity), std::move(values));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return simkl::simkl_action(service_, std::move(identity), std::move(action_id));
    }

private:
    Service service_;
};

// Holds what the service is built from until the host registers the module; the service itself
// needs the context's spawner and capabilities and so cannot be made earlier.
class SimklModule final : public Module {
public:
    SimklModule(std::shared_ptr<CredentialStore> credentials, simkl::Endpoints endpoints, SignInClock clock)
        : credentials_(std::move(credentials)), endpoints_(std::move(endpoints)), clock_(std::move(clock)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        std::shared_ptr<Spawner> spawner = context.spawner();
        // The function holds the spawner by shared pointer, so the service can start background
        // tasks after this call has returned.
        simkl::SpawnFunction spawn = [spawner](Task<void> task) { spawner->spawn(std::move(task)); };
        auto service = std::make_shared<simkl::SimklService>(endpoints_, credentials_, spawner->runtime(),
                                                             std::move(spawn), clock_, context.capabilities());
        // The subscription keeps the service alive through its captured pointer, independently of
        // the two services provided below.
        context.event_bus()->subscribe(
            [service](const HostEvent& event) { simkl::simkl_watched_hook(service, event); });
        // A refused name ends the registration with its error, and the connection card is then not
        // provided.
        if (auto provided =
                context.provide_named<CatalogSourceService>("CatalogSourceSimkl", std::make_shared<Catalogs>(service));
            !provided)
            return provided;
        return context.provide_named<ConnectionService>("ConnectionSimkl", std::make_shared<Connection>(service));
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
    simkl::Endpoints endpoints_;
    SignInClock clock_;
};

} // namespace

// Settles the options once, when the module is made: the addresses, including the environment
// variables, are resolved here and not again at registration.
std::unique_ptr<Module> new_simkl_module(std::shared_ptr<CredentialStore> credentials, SimklOptions options) {
    SignInClock clock = options.clock ? std::move(*options.clock) : SignInClock::system();
    return std::make_unique<SimklModule>(std::move(credentials),
                                         simkl::endpoints_from(options.api_address, options.poster_address),
                                         std::move(clock));
}

} // namespace nortavine
