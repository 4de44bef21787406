// The media-server module: subscribes the played hook, then provides its catalogue source,
// source provider, connection card and address access, all over one shared state.
#include "nortavine/modules/media_server.hpp"

#include "operations.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>

namespace nortavine {

namespace {

using media_server::Env;

// Shared through shared_ptr by the four services and the event handler, so it lives as long as the
// last of them. `env` is set once during registration and only copied afterwards; `played` changes
// on events and does its own locking.
struct State {
    Env env;
    media_server::PlayedKeys played;
};

// Like the other services here, this one keeps no session of its own: the account's identity
// arrives with each call.
class Catalogs final : public CatalogSourceService {
public:
    explicit Catalogs(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) override {
        // The operation takes its Env by value, so the returned task has its own copy and does not
        // need this object to stay alive while it runs.
        return media_server::list_views(state_->env, std::move(identity));
    }
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) override {
        // request.key is an id that `list` handed out earlier.
        return media_server::library_page(state_->env, std::move(identity), std::move(request));
    }

private:
    std::shared_ptr<State> state_;
};

class Sources final : public SourceProviderService {
public:
    explicit Sources(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<SourceEntry>>> sources(IdentityState identity, MediaRef title,
                                                           std::optional<EpisodeRef> episode) override {
        // Without an episode the title's own item is offered; with one, the title is taken as a
        // series and the episode is looked up in it.
        return media_server::server_sources(state_->env, std::move(identity), std::move(title), std::move(episode));
    }

private:
    std::shared_ptr<State> state_;
};

// Manages the connection the other services depend on. They ask load_session anew on each call,
// and State holds no session that would need updating after a sign-in or sign-out.
class Connection final : public ConnectionService {
public:
    explicit Connection(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return media_server::connection_card(state_->env, std::move(identity));
    }
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override {
        return media_server::sign_in(state_->env, std::move(identity), std::move(values));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return media_server::sign_out(state_->env, std::move(identity), std::move(action_id));
    }

private:
    std::shared_ptr<State> state_;
};

// Adds the access token to the references the other services handed out, at the moment a
// poster or a file is fetched.
class Access final : public AddressAccessService {
public:
    explicit Access(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Task<ServiceResult<std::string>> resolve(IdentityState identity, std::string reference) override {
        // The identity matters here too: the reference is resolved against that account's session
        // and refused if it belongs to another server.
        return media_server::resolve_address(state_->env, std::move(identity), std::move(reference));
    }

private:
    std::shared_ptr<State> state_;
};

// Construction only stores the credential store; the state, the subscription and the services are
// made in register_module.
class MediaServerModule final : public Module {
public:
    explicit MediaServerModule(std::shared_ptr<CredentialStore> credentials) : credentials_(std::move(credentials)) {}

    // Services are provided one after another, and the first refusal ends registration with its
    // error text, leaving the later ones unoffered.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto spawner = context.spawner();
        // Created in place and filled in afterwards, because the mutex in PlayedKeys means a State
        // can be neither copied nor moved. `env` must be set before the subscription below, as an
        // event may read it.
        auto state = std::make_shared<State>();
        state->env = Env{credentials_, spawner->runtime()};

        // On the publisher's thread: one set lookup, and the marking goes to the runtime.
        context.event_bus()->subscribe([state, spawner](const HostEvent& event) {
            // admit answers at most once per scope, title and episode, so a request obtained here
            // has to be spawned; asking again would give none.
            auto request = state->played.admit(event);
            if (!request) return;
            // The task receives its own Env copy and the request by move, so it depends on neither
            // the event nor this handler once spawned.
            spawner->spawn(media_server::mark_played(state->env, std::move(*request)));
        });

        // The name is what sets this provider apart from others of the same service type.
        if (auto provided = context.provide_named<CatalogSourceService>("CatalogSourceJellyfin",
                                                                 std::make_shared<Catalogs>(state));
            !provided)
            return provided;
        if (auto provided = context.provide_named<SourceProviderService>("SourceProviderJellyfin",
                                                                  std::make_shared<Sources>(state));
            !provided)
            return provided;
        if (auto provided =
                context.provide_named<ConnectionService>("ConnectionJellyfin", std::make_shared<Connection>(state));
            !provided)
            return provided;
        return context.provide_named<AddressAccessService>("AddressAccessJellyfin", std::make_shared<Access>(state));
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
};

} // namespace

// Nothing is subscribed or provided yet; that happens when register_module is called on the
// result.
std::unique_ptr<Module> new_media_server_module(std::shared_ptr<CredentialStore> credentials, MediaServerOptions) {
    return std::make_unique<MediaServerModule>(std::move(credentials));
}

} // namespace nortavine
