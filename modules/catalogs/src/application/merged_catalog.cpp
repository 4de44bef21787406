/*
 * Merges catalogues from in-process providers and from installed add-ons into one list, and later
 * serves pages of them. Listing gives each entry a key that says where it came from; a page
 * request brings that key back, and catalog_page uses its prefix to choose the provider or the
 * add-on path. Both paths need the profile's kids status first, and it limits the listing as well
 * as the genre of a page. Add-on previews become media references on the way out.
 */
#include "application/merged_catalog.hpp"

#include "application/catalog_names.hpp"

#include "nortavine/contracts/services/families.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/gather.hpp"

#include <fmt/format.h>

#include <utility>

namespace nortavine::catalogs {

namespace {

// Must match the start of what provider_catalog_key writes, or provider entries would be taken for
// add-on keys.
constexpr std::string_view kProviderPrefix = "src\x1f";

bool is_allowed_genre(const std::string& genre) { return allowed_for_kids({genre}); }

// The kind and label of a browsable add-on catalogue type.
std::optional<std::pair<MediaKind, std::string_view>> addon_catalog_kind(std::string_view type) {
    if (type == "movie") return std::pair{MediaKind::Movie, std::string_view("Movies")};
    if (type == "series") return std::pair{MediaKind::Series, std::string_view("Series")};
    // Catalogues of other types stay out of the merged list.
    return std::nullopt;
}

// The year source beside a catalogue provider: YearCatalogSource<suffix>@1 for
// CatalogSource<suffix>@<any major>.
std::expected<std::shared_ptr<YearCatalogSourceService>, ServiceError> year_provider(const CapabilityReader& reader,
                                                                                    const std::string& provider_text) {
    auto key = parse_capability_key(provider_text);
    if (!key) return std::unexpected(make_request_error(std::string(kUnknownProviderText)));
    std::string_view name = key->name;
    // For CatalogSourceTmdb the suffix is Tmdb, so the service asked for is YearCatalogSourceTmdb
    // at major 1, whatever the provider's own major.
    std::string_view suffix = name.starts_with(kFamilyCatalogSource) ? name.substr(kFamilyCatalogSource.size())
                                                                      : std::string_view();
    auto year_key = make_capability_key(std::string(kFamilyYearCatalogSource) + std::string(suffix), 1);
    if (!year_key) return std::unexpected(make_request_error(std::string(kNoYearText)));
    auto found = require_service<YearCatalogSourceService>(reader, *year_key);
    // A provider without a year companion is answered as a request error, the same way as a name
    // that makes no valid key.
    if (!found) return std::unexpected(make_request_error(std::string(kNoYearText)));
    return std::move(*found);
}

Task<ServiceOutcome<CatalogPage>>
provider_page(std::shared_ptr<CatalogsState> state, IdentityState identity, std::string_view rest,
              std::optional<std::string> genre, std::uint32_t skip, std::optional<std::uint16_t> year) {
    // Only the first separator splits, so the provider's own key may contain more of them.
    auto split = rest.find(kKeySeparator);
    if (split == std::string_view::npos) co_return make_request_error(std::string(kUnknownCatalogText));
    std::string provider_text(rest.substr(0, split));
    CatalogPageRequest inner{std::string(rest.substr(split + 1)), std::move(genre), skip};

    std::shared_ptr<CatalogSourceService> provider;
    for (auto& [key, service] : providers_with_prefix<CatalogSourceService>(state->capabilities(),
                                                                            kFamilyCatalogSource)) {
        // The whole capability text is compared, version included, so a key listed under one major
        // does not reach a provider of another.
        if (fmt_capability_key(key) == provider_text) {
            provider = std::move(service);
            break;
        }
    }
    if (!provider) co_return make_request_error(std::string(kProviderGoneText));
    if (!year) co_return co_await provider->page(std::move(identity), std::move(inner));

    // The year service answers in place of the provider, yet the provider must still be present to
    // get this far.
    auto held = year_provider(state->capabilities(), provider_text);
    if (!held) co_return std::move(held.error());
    co_return co_await (*held)->page(std::move(identity), std::move(inner), *year);
}

// The catalogue must match by address, type and id and also declare the year extra. An add-on
// whose manifest could not be had is not in the list, so it counts as not supporting years.
bool catalog_supports_year(const std::vector<InstalledAddon>& addons, const AddonCatalogKey& key) {
    for (const auto& addon : addons) {
        if (addon.url != key.url) continue;
        for (const auto& catalog : addon.manifest.catalogs)
            if (catalog.type == key.type && catalog.id == key.catalog_id && catalog_has_extra(catalog, "year"))
                return true;
    }
    return false;
}

Task<ServiceOutcome<CatalogPage>>
addon_page(std::shared_ptr<CatalogsState> state, IdentityState identity, std::string_view key_text,
           std::optional<std::string> genre, std::uint32_t skip, std::optional<std::uint16_t> year) {
    auto key = split_catalog_key(key_text);
    if (!key) co_return make_request_error(std::string(kUnknownCatalogText));
    // Manifests are needed only to check year support; a request without a year goes straight to
    // the catalogue.
    if (year) {
        auto addons = co_await installed_catalog_addons(state, identity);
        if (!catalog_supports_year(addons, *key)) co_return make_request_error(std::string(kNoYearText));
    }

    std::vector<AddonExtra> extras;
    if (year) extras.push_back({"year", std::to_string(*year)});
    // An empty genre means no filter and is left out, as is a skip of zero, so a plain first page
    // carries no extras.
    if (genre && !genre->empty()) extras.push_back({"genre", *genre});
    if (skip > 0) extras.push_back({"skip", std::to_string(skip)});

    auto previews = co_await state->client().fetch_addon_catalog(key->url, key->type, key->catalog_id,
                                                                 std::move(extras));
    if (!previews) co_return service_error_from_network(std::move(previews.error()));
    // This concerns an answer without previews. One whose previews all have unusable ids still
    // gives a page, just without items.
    if (previews->empty()) co_return ServiceOutcome<CatalogPage>::empty();
    co_return previews_to_page(*previews, default_kind_for_type(key->type));
}

} // namespace

// The provider's key goes last because it may hold separators itself; provider_page cuts at the
// first one after the prefix.
std::string provider_catalog_key(const CapabilityKey& provider, std::string_view inner_key) {
    return fmt::format("src{}{}{}{}", kKeySeparator, fmt_capability_key(provider), kKeySeparator, inner_key);
}

std::string addon_catalog_key(std::string_view manifest_url, std::string_view type, std::string_view catalog_id) {
    return fmt::format("{}{}{}{}{}", manifest_url, kKeySeparator, type, kKeySeparator, catalog_id);
}

// Undoes addon_catalog_key. With separators at 30 and 36, the address is the first 30 characters,
// the type the 5 from 31 and the id starts at 37. Anything from a third separator on is ignored,
// and fewer than two give no key.
std::optional<AddonCatalogKey> split_catalog_key(std::string_view key) {
    auto first = key.find(kKeySeparator);
    if (first == std::string_view::npos) return std::nullopt;
    auto second = key.find(kKeySeparator, first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    auto third = key.find(kKeySeparator, second + 1);
    std::string_view id = third == std::string_view::npos ? key.substr(second + 1)
                                                          : key.substr(second + 1, third - second - 1);
    return AddonCatalogKey{std::string(key.substr(0, first)), std::string(key.substr(first + 1, second - first - 1)),
                           std::string(id)};
}

std::optional<MediaId> media_id_from_addon_id(std::string_view id) {
    // The general media id form is tried first, then the text as a bare IMDb id. An id that fits
    // neither gives nothing, which drops its preview from the page.
    if (auto parsed = parse_media_id(id)) return std::move(*parsed);
    if (auto imdb = make_media_id(MediaIdKind::Imdb, std::string(id))) return std::move(*imdb);
    return std::nullopt;
}

std::optional<std::string> preview_year_text(const MetaPreview& preview) {
    // The release text wins over the year field; an empty one counts as absent.
    if (preview.release_info && !preview.release_info->empty()) return preview.release_info;
    // Add-ons send the year as a number or as text; other JSON kinds are ignored.
    if (preview.year && (preview.year->kind == JsonKind::Number || preview.year->kind == JsonKind::String))
        return lenient_text(*preview.year);
    return std::nullopt;
}

MediaKind default_kind_for_type(std::string_view type) {
    // Any type other than series falls back to Movie, including types not known here.
    return type == "series" ? MediaKind::Series : MediaKind::Movie;
}

std::optional<MediaRef> preview_to_media_ref(const MetaPreview& preview, MediaKind default_kind) {
    auto id = media_id_from_addon_id(preview.id);
    if (!id) return std::nullopt;
    MediaRef ref;
    ref.id = std::move(*id);
    // The preview's own type decides when it is movie or series; otherwise the catalogue's kind
    // applies.
    ref.kind = preview.type == "series" ? MediaKind::Series : preview.type == "movie" ? MediaKind::Movie : default_kind;
    ref.title = preview.name;
    ref.year = preview_year_text(preview);
    if (preview.poster && !preview.poster->empty()) ref.poster = preview.poster;
    return ref;
}

CatalogPage previews_to_page(const std::vector<MetaPreview>& previews, MediaKind default_kind) {
    CatalogPage page;
    // Judged by the raw count, before unusable previews are dropped: a full page that loses three
    // entries still reports more. A last page that happens to be exactly full also does, and the
    // next request then comes back empty.
    page.has_more = previews.size() >= kAddonPageSize;
    for (const auto& preview : previews)
        if (auto ref = preview_to_media_ref(preview, default_kind)) page.items.push_back(std::move(*ref));
    return page;
}

std::vector<CatalogInfo> addon_catalog_infos(const std::vector<InstalledAddon>& addons,
                                             std::vector<std::string>* sources) {
    std::vector<CatalogInfo> infos;
    for (const auto& addon : addons) {
        for (const auto& catalog : addon.manifest.catalogs) {
            auto kind = addon_catalog_kind(catalog.type);
            // A catalogue that demands an extra cannot be opened by plain browsing, so it is not
            // offered.
            if (!kind || catalog_requires_extra(catalog)) continue;
            CatalogInfo info;
            info.key = addon_catalog_key(addon.url, catalog.type, catalog.id);
            // A movie catalogue named Popular becomes "Popular Movies"; one without a name shows
            // its id instead.
            info.name = fmt::format("{} {}", catalog.name ? *catalog.name : catalog.id, kind->second);
            info.genres = catalog_genre_options(catalog);
            info.kind = kind->first;
            infos.push_back(std::move(info));
            // One source is added per catalogue, in the same order, because name_alike_catalogs
            // pairs names and sources by index.
            if (sources) sources->push_back(addon.manifest.name);
        }
    }
    return infos;
}

void keep_kids_catalogs(std::vector<CatalogInfo>& catalogs) {
    // Each catalogue is judged on its full genre list before that list is trimmed; in the reverse
    // order it would be judged on the remainder.
    std::erase_if(catalogs, [](const CatalogInfo& info) { return !allowed_for_kids(info.genres); });
    for (auto& info : catalogs) std::erase_if(info.genres, [](const std::string& g) { return !is_allowed_genre(g); });
}

Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(std::shared_ptr<CatalogsState> state,
                                                            IdentityState identity) {
    auto kids = co_await is_kids_profile(state, identity);
    // When the kids status cannot be had the listing fails, since an unfiltered one might reach a
    // kids profile.
    if (!kids) co_return std::unexpected(std::move(kids.error()));

    // Every catalogue source and every add-on manifest is asked at once; the answers are
    // read in the sources' order, then the add-ons'.
    auto providers = providers_with_prefix<CatalogSourceService>(state->capabilities(), kFamilyCatalogSource);
    std::vector<Task<ServiceOutcome<std::vector<CatalogInfo>>>> asks;
    asks.reserve(providers.size());
    for (auto& [key, provider] : providers) asks.push_back(provider->list(identity));
    auto listing = gather(std::move(asks));
    auto installing = installed_catalog_addons(state, identity);
    // The lists come back in the order of the providers, which lets the loop below pair them by
    // index.
    auto [lists, addons] = co_await gather_all(std::move(listing), std::move(installing));

    std::vector<CatalogInfo> catalogs;
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < providers.size(); ++i) {
        auto& listed = lists[i];
        // A source that failed or has nothing is skipped, so the others still make up a list.
        if (!listed.is_ready()) continue;
        for (auto& info : listed.value()) {
            // The provider's key is wrapped with its capability, so that catalog_page can find the
            // way back to it.
            info.key = provider_catalog_key(providers[i].first, info.key);
            catalogs.push_back(std::move(info));
            sources.push_back(catalog_source_name(providers[i].first.name));
        }
    }
    for (auto& info : addon_catalog_infos(addons, &sources)) catalogs.push_back(std::move(info));

    // Two entries that read alike say who offers each.
    std::vector<std::string> names;
    names.reserve(catalogs.size());
    // The names are moved out, told apart across providers and add-ons together, and moved back by
    // index; nothing may reorder the catalogues in between.
    for (auto& info : catalogs) names.push_back(std::move(info.name));
    name_alike_catalogs(names, sources);
    for (std::size_t i = 0; i < catalogs.size(); ++i) catalogs[i].name = std::move(names[i]);

    // Filtering follows naming, so a remaining entry may show its source although the one it was
    // told apart from is gone.
    if (*kids) keep_kids_catalogs(catalogs);
    if (catalogs.empty())
        co_return std::unexpected(ServiceError{std::string(kNoCatalogText), true, ServiceErrorKind::Unavailable});
    co_return catalogs;
}

Task<ServiceOutcome<CatalogPage>> catalog_page(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                               CatalogPageRequest request, std::optional<std::uint16_t> year) {
    auto kids = co_await is_kids_profile(state, identity);
    if (!kids) co_return std::move(kids.error());
    std::optional<std::string> genre = std::move(request.genre);
    if (*kids) {
        if (genre && !genre->empty()) {
            // A kids profile asking for a genre outside the allowed ones gets an empty result, not
            // an error.
            if (!is_allowed_genre(*genre)) co_return ServiceOutcome<CatalogPage>::empty();
        } else {
            // Without a genre a kids profile would see the unfiltered catalogue, so a default one
            // is put in.
            genre = std::string(kKidsDefaultGenre);
        }
    }

    // This view and the parts cut from it point into the request, which lives in this coroutine's
    // frame. Awaiting the page here, and not handing its task on, keeps them valid until it is
    // done.
    std::string_view key = request.key;
    if (key.starts_with(kProviderPrefix))
        co_return co_await provider_page(state, std::move(identity), key.substr(kProviderPrefix.size()),
                                         std::move(genre), request.skip, year);
    co_return co_await addon_page(state, std::move(identity), key, std::move(genre), request.skip, year);
}

} // namespace nortavine::catalogs
