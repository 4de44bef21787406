/*
 * Manages the add-ons of one account by joining its stored rows with the built-in add-on, which is
 * made from constants and the shared state. Adding goes from address to manifest to database, so
 * an add-on is stored only after it has answered and proved useful. Storage and network failures
 * are turned into service errors before they leave, and refusals carry the texts from the header.
 */
#include "application/catalog_addons.hpp"

#include "adapters/addon_store.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/storage/storage.hpp"

#include <utility>

namespace nortavine::catalogs {

namespace {

AddonListing builtin_listing(const CatalogsState& state) {
    return AddonListing{state.builtin_url(), std::string(kBuiltinAddonName), std::string(kBuiltinAddonDescription),
                        false};
}

} // namespace

bool serves_catalogs(const Manifest& manifest) {
    for (const auto& catalog : manifest.catalogs)
        if (catalog.type == "movie" || catalog.type == "series") return true;
    // An add-on without such a catalogue still counts when it describes tt ids, since it can
    // supply metadata for titles listed elsewhere.
    return manifest_supports(manifest, "meta", "movie", "tt") || manifest_supports(manifest, "meta", "series", "tt");
}

Task<ServiceResult<std::vector<AddonListing>>> list_catalog_addons(std::shared_ptr<CatalogsState> state,
                                                                   IdentityState identity) {
    auto rows = co_await load_addons(state->runtime(), state->database(identity));
    if (!rows) co_return std::unexpected(storage_error_for_user(std::move(rows.error())));
    // The built-in entry needs no row, so an account that stored nothing still gets a list of one.
    std::vector<AddonListing> listings{builtin_listing(*state)};
    for (auto& row : *rows) {
        // The built-in add-on is listed once, first, and never as removable.
        if (row.url == state->builtin_url()) continue;
        listings.push_back(AddonListing{std::move(row.url), std::move(row.name), std::move(row.description), true});
    }
    co_return listings;
}

Task<ServiceResult<AddonListing>> add_catalog_addon(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                                    std::string address) {
    // Normalising comes first because the result is the table's key: two spellings that normalise
    // alike share one row.
    auto url = normalize_addon_url(address);
    if (!url) co_return std::unexpected(make_request_error(std::string(kNotAnAddressText)));
    // Asks the add-on itself and not the manifest cache, so a failure remembered from the last
    // minute does not block adding it.
    auto manifest = co_await state->client().fetch_manifest(*url);
    if (!manifest) co_return std::unexpected(service_error_from_network(std::move(manifest.error())));
    if (!serves_catalogs(*manifest)) co_return std::unexpected(make_request_error(std::string(kNoCatalogsText)));
    // The built-in add-on is always there; storing it too would list it twice, once as a
    // removable entry that could never be removed.
    if (*url == state->builtin_url()) co_return builtin_listing(*state);

    StoredAddon row{*url, manifest->name, manifest->description};
    // The row is passed as a copy and stays whole for the listing returned below.
    auto saved = co_await save_addon(state->runtime(), state->database(identity), row);
    if (!saved) co_return std::unexpected(storage_error_for_user(std::move(saved.error())));
    co_return AddonListing{std::move(row.url), std::move(row.name), std::move(row.description), true};
}

Task<ServiceResult<void>> remove_catalog_addon(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                               std::string manifest_address) {
    // Addresses are compared as exact text, here and in the delete, so the caller passes the url
    // just as a listing gave it.
    if (manifest_address == state->builtin_url())
        co_return std::unexpected(make_request_error(std::string(kBuiltinNotRemovableText)));
    auto deleted = co_await delete_addon(state->runtime(), state->database(identity), std::move(manifest_address));
    if (!deleted) co_return std::unexpected(storage_error_for_user(std::move(deleted.error())));
    co_return ServiceResult<void>{};
}

} // namespace nortavine::catalogs
