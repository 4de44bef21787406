/*
 * Turns a saved collection source into one page of an add-on's catalogue. It finds the add-on
 * among the account's reachable ones by manifest id, then fetches from that add-on's address and
 * converts the previews as the merged catalogue does.
 */
#include "application/collection_resolver.hpp"

#include "application/merged_catalog.hpp"
#include "nortavine/network/request.hpp"

#include <utility>

namespace nortavine::catalogs {

Task<ServiceOutcome<CatalogPage>> resolve_addon_collection_source(std::shared_ptr<CatalogsState> state,
                                                                  IdentityState identity, CollectionSource source,
                                                                  std::uint32_t skip) {
    auto addon_id = string_map_get(source.fields, "addonId");
    auto type = string_map_get(source.fields, "type");
    auto catalog_id = string_map_get(source.fields, "catalogId");
    // An incomplete source counts as having no content, not as a failed request.
    if (!addon_id || !type || !catalog_id) co_return ServiceOutcome<CatalogPage>::empty();

    auto addons = co_await installed_catalog_addons(state, std::move(identity));
    // Points into the addons vector, which must stay alive and unchanged until the fetch has used
    // the address.
    const InstalledAddon* addon = nullptr;
    for (const auto& candidate : addons) {
        // If two installed add-ons share a manifest id, the first in installation order wins, with
        // the built-in one ahead.
        if (candidate.manifest.id == *addon_id) {
            addon = &candidate;
            break;
        }
    }
    if (addon == nullptr) co_return ServiceOutcome<CatalogPage>::empty();

    std::vector<AddonExtra> extras;
    if (auto genre = string_map_get(source.fields, "genre")) extras.push_back({"genre", std::move(*genre)});
    // The first page is asked for without a skip.
    if (skip > 0) extras.push_back({"skip", std::to_string(skip)});

    auto previews = co_await state->client().fetch_addon_catalog(addon->url, *type, *catalog_id, std::move(extras));
    if (!previews) co_return service_error_from_network(std::move(previews.error()));
    if (previews->empty()) co_return ServiceOutcome<CatalogPage>::empty();
    co_return previews_to_page(*previews, default_kind_for_type(*type));
}

} // namespace nortavine::catalogs
