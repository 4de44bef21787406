// The catalogs module: builds the shared state and provides its four services.
#include "nortavine/modules/catalogs.hpp"

#include "application/catalog_addons.hpp"
#include "application/catalogs_state.hpp"
#include "application/collection_resolver.hpp"
#include "application/merged_catalog.hpp"
#include "application/search_meta.hpp"
#include "nortavine/contracts/capabilities.hpp"

#include <utility>

namespace nortavine {

namespace {

using catalogs::CatalogsState;
using State = std::shared_ptr<CatalogsState>;

// Hands each request to the free function of the same name. The methods are not coroutines
// themselves: they pass a copy of the shared pointer into the task, so a running task keeps the
// state alive without needing this object.
class MergedCatalogService final : public CatalogService {
public:
    explicit MergedCatalogService(State state) : state_(std::move(state)) {}
    Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState identity) override {
        return catalogs::list_catalogs(state_, std::move(identity));
    }
    Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState identity, CatalogPageRequest request) override {
        // No year means the page is not limited to a release year; CatalogYearService calls the
        // same function with one.
        return catalogs::catalog_page(state_, std::move(identity), std::move(request), std::nullopt);
    }
    Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState identity, std::string query) override {
        return catalogs::search_catalogs(state_, std::move(identity), std::move(query));
    }
    Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState identity, MediaId id, MediaKind kind) override {
        return catalogs::fetch_addon_meta(state_, std::move(identity), std::move(id), kind);
    }
    // Returns no task and works on the manifests in the shared state, so the effect is not
    // confined to this service.
    void ask_failed_addons_again() override { state_->manifests().forget_failures(); }

private:
    State state_;
};

// Shares catalog_page with MergedCatalogService, so keys and paging work alike in both. Here the
// year is a plain number and thus always given: 1999 arrives as an optional holding 1999.
class CatalogYearService final : public YearCatalogSourceService {
public:
    explicit CatalogYearService(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request,
                                           std::uint16_t year) override {
        return catalogs::catalog_page(state_, std::move(identity), std::move(request), year);
    }

private:
    State state_;
};

// Answers for collection sources of the kind that kind() returns. The source and skip go on
// unchanged to resolve_addon_collection_source, which does the work.
class AddonCollectionResolver final : public CollectionResolverService {
public:
    explicit AddonCollectionResolver(State state) : state_(std::move(state)) {}
    std::string kind() const override { return std::string(catalogs::kAddonResolverKind); }
    Task<ServiceOutcome<CatalogPage>> resolve(IdentityState identity, CollectionSource source,
                                              std::uint32_t skip) override {
        return catalogs::resolve_addon_collection_source(state_, std::move(identity), std::move(source), skip);
    }

private:
    State state_;
};

// Listing, adding and removing go through the same state object that the catalogue and search
// services read from.
class CatalogAddons final : public CatalogAddonsService {
public:
    explicit CatalogAddons(State state) : state_(std::move(state)) {}
    Task<ServiceResult<std::vector<AddonListing>>> list_catalog_addons(IdentityState identity) override {
        return catalogs::list_catalog_addons(state_, std::move(identity));
    }
    Task<ServiceResult<AddonListing>> add_catalog_addon(IdentityState identity, std::string address) override {
        return catalogs::add_catalog_addon(state_, std::move(identity), std::move(address));
    }
    Task<ServiceResult<void>> remove_catalog_addon(IdentityState identity, std::string manifest_address) override {
        return catalogs::remove_catalog_addon(state_, std::move(identity), std::move(manifest_address));
    }

private:
    State state_;
};

// Keeps the built-in add-on's address from construction until registration, when the state is
// built from it.
class CatalogsModule final : public Module {
public:
    explicit CatalogsModule(std::string builtin_url) : builtin_url_(std::move(builtin_url)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // One state is made first and handed to all four services, each holding a share of it. A
        // separate state per service would split what they have in common, such as the manifests
        // that ask_failed_addons_again acts on.
        auto state = std::make_shared<CatalogsState>(context.storage_location(), context.capabilities(),
                                                     context.spawner()->runtime(), builtin_url_);
        // Registration stops at the first service that cannot be provided and returns that error,
        // so the ones after it are not offered.
        if (auto provided = context.provide(
                capability_catalog(), std::make_shared<MergedCatalogService>(state));
            !provided)
            return provided;
        if (auto provided = context.provide(
                capability_catalog_year(),
                std::make_shared<CatalogYearService>(state));
            !provided)
            return provided;
        // This key is built from text here, and building it can fail. The error is turned into
        // text because registration reports failures as strings, and the key must be checked
        // before it is dereferenced below.
        auto resolver_key = make_capability_key("CollectionResolverAddon", 1);
        if (!resolver_key) return std::unexpected(fmt_id_error(resolver_key.error()));
        if (auto provided = context.provide(
                typed_capability<CollectionResolverService>(*resolver_key),
                std::make_shared<AddonCollectionResolver>(state));
            !provided)
            return provided;
        // The outcome of the last service is the outcome of the whole registration, as the earlier
        // ones have succeeded by now.
        return context.provide(capability_catalog_addons(),
                               std::make_shared<CatalogAddons>(state));
    }

private:
    std::string builtin_url_;
};

} // namespace

std::unique_ptr<Module> new_catalogs_module(std::optional<std::string> builtin_addon_url) {
    // The catalogs:: prefix is needed: the parameter has the same name as the function and would
    // hide it. The function also receives an absent address, so the module itself holds a plain
    // string.
    return std::make_unique<CatalogsModule>(catalogs::builtin_addon_url(builtin_addon_url));
}

} // namespace nortavine
