// The mdblist module: one shared state behind the lists, the collections, the card and the
// ratings. No operation depends on who asks: the installation shares one key and one cache.
#include "nortavine/modules/mdblist.hpp"

#include "application/services.hpp"
#include "application/state.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/network/address.hpp"

#include <utility>

namespace nortavine {

namespace {

using mdblist::State;

// Adapts the catalog contract to the free functions. The identity is dropped on purpose of the
// shared key: two accounts asking for the same page send the same request.
class MdblistCatalogs final : public CatalogSourceService {
public:
    explicit MdblistCatalogs(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState) override { return mdblist::mdblist_lists(state_); }
    Task<ServiceOutcome<CatalogPage>> page(IdentityState, CatalogPageRequest request) override {
        return mdblist::mdblist_list_items(state_, std::move(request.key), request.skip);
    }

private:
    State state_;
};

// Ignores both the identity and the media kind; the title's id alone decides the request.
class MdblistRatings final : public RatingsService {
public:
    explicit MdblistRatings(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<TitleRating>>> title_ratings(IdentityState, MediaId title, MediaKind) override {
        return mdblist::mdblist_ratings(state_, std::move(title));
    }

private:
    State state_;
};

// Passes the source on whole; a source without a usable list key comes back as an empty outcome,
// not as an error.
class MdblistCollections final : public CollectionResolverService {
public:
    explicit MdblistCollections(State state) : state_(std::move(state)) {}
    std::string kind() const override { return "mdblist"; }
    Task<ServiceOutcome<CatalogPage>> resolve(IdentityState, CollectionSource source, std::uint32_t skip) override {
        return mdblist::resolve_mdblist_collection(state_, std::move(source), skip);
    }

private:
    State state_;
};

// Showing the card ignores who asks, but submit and action must pass the identity on, since the
// permission to change the key is decided from it.
class MdblistCard final : public ConnectionService {
public:
    explicit MdblistCard(State state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override { return mdblist::mdblist_card(state_); }
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override {
        return mdblist::check_mdblist_key(state_, std::move(identity), std::move(values));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return mdblist::remove_mdblist_key(state_, std::move(identity), std::move(action_id));
    }

private:
    State state_;
};

// Creates the shared state and provides the four services in their order; the first refusal
// stops registration with its text.
std::expected<void, std::string> register_mdblist(ModuleContext& context, std::shared_ptr<CredentialStore> credentials,
                                                  mdblist::Endpoints endpoints, mdblist::Clock clock) {
    // Filled while still mutable, then converted to a pointer to const below. The services may
    // read it from several threads without a lock because no field is assigned after that; only
    // the cache behind its pointer changes.
    auto state = std::make_shared<mdblist::MdblistState>();
    state->credentials = std::move(credentials);
    state->runtime = context.spawner()->runtime();
    state->capabilities = context.capabilities();
    state->endpoints = std::move(endpoints);
    // One cache for each registration. An empty clock is fine here, as ListCache puts the steady
    // clock in its place.
    state->cache = std::make_shared<mdblist::ListCache>(std::move(clock));
    const State shared = std::move(state);
    // All four services receive the same shared pointer, so a key saved through the card is used
    // by the next list or rating request without any notice between them.
    if (auto done = context.provide_named<CatalogSourceService>("CatalogSourceMdblist", std::make_shared<MdblistCatalogs>(shared)); !done)
        return done;
    if (auto done = context.provide_named<RatingsService>("RatingsMdblist", std::make_shared<MdblistRatings>(shared)); !done)
        return done;
    if (auto done = context.provide_named<CollectionResolverService>("CollectionResolverMdblist",
                                                                     std::make_shared<MdblistCollections>(shared));
        !done)
        return done;
    return context.provide_named<ConnectionService>("ConnectionMdblist", std::make_shared<MdblistCard>(shared));
}

// Keeps the construction arguments until the host registers the module; no state or cache exists
// before that.
class MdblistModule final : public Module {
public:
    MdblistModule(std::shared_ptr<CredentialStore> credentials, mdblist::Endpoints endpoints, mdblist::Clock clock)
        : credentials_(std::move(credentials)), endpoints_(std::move(endpoints)), clock_(std::move(clock)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // Passes copies, so the members stay intact and registering again would build a new state
        // with an empty cache over the same credential store.
        return register_mdblist(context, credentials_, endpoints_, clock_);
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
    mdblist::Endpoints endpoints_;
    mdblist::Clock clock_;
};

} // namespace

std::unique_ptr<Module> new_mdblist_module(std::shared_ptr<CredentialStore> credentials, MdblistOptions options) {
    // The order must follow the declaration of Endpoints: api, website, posters. All three are
    // strings, so a swapped pair would still compile. The services append paths that begin with
    // '/', such as "/lists/user", so an address must not end in one.
    mdblist::Endpoints endpoints{
        service_address(options.api_url, "NORTAVINE_MDBLIST_API_URL", "https://api.mdblist.com"),
        service_address(options.website_url, "NORTAVINE_MDBLIST_URL", "https://mdblist.com"),
        service_address(options.poster_url, "NORTAVINE_POSTER_IMAGES", "https://images.metahub.space"),
    };
    return std::make_unique<MdblistModule>(std::move(credentials), std::move(endpoints), std::move(options.clock));
}

} // namespace nortavine
