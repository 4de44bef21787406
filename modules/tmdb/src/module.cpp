// The tmdb module: builds the shared state and provides its seven services.
#include "nortavine/modules/tmdb.hpp"

#include "application/catalogs.hpp"
#include "application/connection.hpp"
#include "application/enrichment.hpp"
#include "application/tmdb_state.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>

namespace nortavine {

namespace {

using tmdb::State;

// Like the service classes after it, this one keeps only the shared state and hands each call to a
// function in the tmdb namespace, which returns the task itself. The methods are not coroutines,
// so no frame of theirs refers back to the service object.
class Enrichment final : public MetadataEnrichmentService {
public:
    explicit Enrichment(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<MediaId>> imdb_id_of(IdentityState identity, MediaId id, MediaKind kind) override {
        // The tmdb:: prefix is needed: the member has the same name and would hide the namespace
        // function. Passing state_ by value gives the call its own share in the state, while the
        // other arguments are moved because they are not used again here.
        return tmdb::imdb_id_of(state_, std::move(identity), std::move(id), kind);
    }
    Task<ServiceOutcome<TitleExtras>> title_extras(IdentityState identity, MediaId id, MediaKind kind) override {
        return tmdb::title_extras(state_, std::move(identity), std::move(id), kind);
    }

private:
    State state_;
};

// Uses the same state as Enrichment, and so the same cached settings and the same generation
// counter.
class EpisodeIds final : public EpisodeIdsService {
public:
    explicit EpisodeIds(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<EpisodeImdbId>>> episode_imdb_ids(IdentityState identity, MediaId series,
                                                                      std::uint32_t season) override {
        return tmdb::episode_imdb_ids(state_, std::move(identity), std::move(series), season);
    }

private:
    State state_;
};

class Catalogs final : public CatalogSourceService {
public:
    explicit Catalogs(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) override {
        return tmdb::list_tmdb_catalogs(state_, std::move(identity));
    }
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) override {
        // The empty last argument means no year. YearCatalogs calls the same function with one, so
        // a change to tmdb_catalog_page affects both services.
        return tmdb::tmdb_catalog_page(state_, std::move(identity), std::move(request), std::nullopt);
    }

private:
    State state_;
};

class YearCatalogs final : public YearCatalogSourceService {
public:
    explicit YearCatalogs(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request,
                                           std::uint16_t year) override {
        // The plain number turns into a filled optional: 1999 arrives as an optional holding 1999,
        // and 0 would arrive as a year too, not as "no year".
        return tmdb::tmdb_catalog_page(state_, std::move(identity), std::move(request), year);
    }

private:
    State state_;
};

class CollectionResolver final : public CollectionResolverService {
public:
    explicit CollectionResolver(State state) : state_(std::move(state)) {}
    // Returns a fresh string built from the tmdb constant, so the caller's copy does not depend on
    // this object's lifetime.
    std::string kind() const override { return std::string(tmdb::kResolverKind); }
    Task<ServiceOutcome<CatalogPage>> resolve(IdentityState identity, CollectionSource source,
                                              std::uint32_t skip) override {
        return tmdb::resolve_tmdb_collection(state_, std::move(identity), std::move(source), skip);
    }

private:
    State state_;
};

// Both methods work for the identity passed with the call; nothing about a caller is kept in the
// object, so one instance serves all accounts.
class Discover final : public TmdbDiscoverService {
public:
    explicit Discover(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<std::vector<MediaRef>>> discover_page(IdentityState identity, MediaKind kind,
                                                              DiscoverFilters filters, std::uint32_t page) override {
        return tmdb::tmdb_discover_page(state_, std::move(identity), kind, std::move(filters), page);
    }
    Task<ServiceOutcome<std::optional<std::uint64_t>>> keyword_id(IdentityState identity, std::string query) override {
        return tmdb::tmdb_keyword_id(state_, std::move(identity), std::move(query));
    }

private:
    State state_;
};

// Covers the whole connection dialogue: showing the card, submitting field values and running an
// action by its id. It shares the state with the other services, so emptying the caches through
// this state takes effect for all of them.
class Connection final : public ConnectionService {
public:
    explicit Connection(State state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return tmdb::tmdb_connection_card(state_, std::move(identity));
    }
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override {
        return tmdb::save_tmdb_connection(state_, std::move(identity), std::move(values));
    }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return tmdb::tmdb_connection_action(state_, std::move(identity), std::move(action_id));
    }

private:
    State state_;
};


// Holds only what is needed to build the state; the state and the services come into being in
// register_module.
class TmdbModule final : public Module {
public:
    TmdbModule(std::shared_ptr<CredentialStore> credentials, tmdb::Endpoints endpoints)
        : credentials_(std::move(credentials)), endpoints_(std::move(endpoints)) {}

    // Provides the services one by one and returns the first error at once, so later services are
    // not offered after a failure. Those already provided are not withdrawn here.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // The runtime given to the store is also the one the state uses for blocking credential
        // calls, since TmdbState::runtime() asks the store for it.
        ModuleStore store(context.spawner()->runtime(), context.storage_location(), tmdb::tmdb_migrations());
        // One state for all seven services: a separate one for each would split the caches and the
        // generation counter, and a clear in one would go unnoticed in the others. The store is
        // moved in, while the endpoints and credentials are copied and stay with the module.
        auto state = std::make_shared<tmdb::TmdbState>(endpoints_, std::move(store), credentials_,
                                                       context.capabilities());
        if (auto provided = context.provide(capability_metadata_enrichment(), std::make_shared<Enrichment>(state));
            !provided)
            return provided;
        if (auto provided = context.provide(capability_episode_ids(), std::make_shared<EpisodeIds>(state)); !provided)
            return provided;
        if (auto provided =
                context.provide_named<CatalogSourceService>("CatalogSourceTmdb", std::make_shared<Catalogs>(state));
            !provided)
            return provided;
        if (auto provided = context.provide_named<YearCatalogSourceService>("YearCatalogSourceTmdb",
                                                                    std::make_shared<YearCatalogs>(state));
            !provided)
            return provided;
        if (auto provided = context.provide_named<CollectionResolverService>("CollectionResolverTmdb",
                                                                     std::make_shared<CollectionResolver>(state));
            !provided)
            return provided;
        if (auto provided = context.provide(capability_tmdb_discover(), std::make_shared<Discover>(state)); !provided)
            return provided;
        // The last registration's result is the result of the whole method. When it returns, the
        // local pointer to the state goes away and the services' own pointers keep the state
        // alive.
        return context.provide_named<ConnectionService>("ConnectionTmdb", std::make_shared<Connection>(state));
    }

private:
    // A null pointer is passed on to the state unchecked; the key functions test for it and answer
    // with a KeyFailure.
    std::shared_ptr<CredentialStore> credentials_;
    tmdb::Endpoints endpoints_;
};

} // namespace

// The addresses from the options become endpoints once, here, so later changes to the caller's
// options have no effect on the module.
std::unique_ptr<Module> new_tmdb_module(std::shared_ptr<CredentialStore> credentials, TmdbOptions options) {
    return std::make_unique<TmdbModule>(std::move(credentials),
                                        tmdb::endpoints_from(options.api_address, options.image_address));
}

} // namespace nortavine
