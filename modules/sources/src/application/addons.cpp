// SourceAddons@1: the account's source add-ons.
#include "adapters/addon_requests.hpp"
#include "adapters/source_store.hpp"
#include "application/operations.hpp"
#include "nortavine/addons/address.hpp"
#include "nortavine/storage/storage.hpp"

#include <utility>

namespace nortavine::sources {

namespace {

// Turns a stored row into the record shown to the user. `removable` is always true here, because
// every row comes from the account's own database.
InstalledAddon installed(StoredAddon row) {
    InstalledAddon addon;
    addon.url = std::move(row.url);
    addon.name = std::move(row.name);
    addon.description = std::move(row.description);
    addon.removable = true;
    addon.added_unix = row.added_unix;
    return addon;
}

// Streams or subtitles for movies or series with IMDb ids.
bool serves_sources(const Manifest& manifest) {
    // One supported pairing out of the four is enough: an add-on with only subtitles for series
    // still passes. "tt" is the opening of an IMDb id, so an add-on that takes only other id
    // schemes is refused.
    for (std::string_view type : {"movie", "series"})
        for (std::string_view resource : {"stream", "subtitles"})
            if (manifest_supports(manifest, resource, type, "tt")) return true;
    return false;
}

} // namespace

// An account without add-ons gets the empty outcome rather than a ready empty list, and a failed
// read gets an error, so callers can tell the three cases apart.
Task<ServiceOutcome<std::vector<InstalledAddon>>> list_source_addons(State state, IdentityState identity) {
    auto rows = co_await list_stored_addons(state->runtime(), state->database(identity));
    if (!rows) co_return storage_error_for_user(std::move(rows.error()));
    if (rows->empty()) co_return ServiceOutcome<std::vector<InstalledAddon>>::empty();
    std::vector<InstalledAddon> addons;
    addons.reserve(rows->size());
    for (auto& row : *rows) addons.push_back(installed(std::move(row)));
    co_return addons;
}

// Nothing is written until the address normalises, the manifest loads and it offers something
// usable, so a refused add-on leaves the database as it was.
Task<ServiceResult<InstalledAddon>> add_source_addon(State state, IdentityState identity, std::string address) {
    auto url = normalize_addon_url(address);
    if (!url) co_return std::unexpected(make_request_error(std::string(kNotAnAddressText)));
    auto manifest = co_await fetch_manifest(*url);
    if (!manifest) co_return std::unexpected(std::move(manifest.error()));
    if (!serves_sources(*manifest)) co_return std::unexpected(make_request_error(std::string(kNoStreamsOrSubtitlesText)));

    // The row is keyed by the normalised address, so adding the same add-on again replaces its
    // name, description and install time.
    StoredAddon row{*url, manifest->name, manifest->description, unix_now_seconds()};
    auto saved = co_await save_source_addon(state->runtime(), state->database(identity), row);
    if (!saved) co_return std::unexpected(storage_error_for_user(std::move(saved.error())));
    co_return installed(std::move(row));
}

// The url goes to the store as given, without normalising, so it must equal the stored one;
// removing an unknown url succeeds.
Task<ServiceResult<void>> remove_source_addon(State state, IdentityState identity, std::string url) {
    auto deleted = co_await delete_source_addon(state->runtime(), state->database(identity), std::move(url));
    if (!deleted) co_return std::unexpected(storage_error_for_user(std::move(deleted.error())));
    co_return ServiceResult<void>{};
}

} // namespace nortavine::sources
