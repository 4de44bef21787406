// Pure readers of MDBList's replies and references: list keys from what a user pastes, titles
// from list items, catalogues from the user's lists, rating entries from the ratings endpoint.
// A value that cannot be used drops that one element, never the whole reply; nothing here
// reports anything.
#pragma once

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/media.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::mdblist {

// The website's host name as links to lists carry it, and as the card names it.
inline constexpr std::string_view kWebsiteHostName = "mdblist.com";

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex): one query value.
std::string percent_encode_query_value(std::string_view text);

// "user/list" from a bare reference ("user/list"), or from a link to a list with or without
// its scheme and with or without further path segments; none when no usable pair is there.
std::optional<std::string> list_key_from_reference(std::string_view reference);
// The list key of an imported collection: the first of its fields slug, mdblistSlug, url and
// mdblistUrl that is present decides, whatever it holds.
std::optional<std::string> mdblist_list_key(const CollectionSource& source);

// The title of one list item: none without a valid `imdb_id`.
std::optional<MediaRef> mdblist_item_title(const nlohmann::json& item, MediaKind kind, std::string_view posters);
// The titles of one page of the API's list items: `movies`, then `shows`.
std::vector<MediaRef> mdblist_items_page(const nlohmann::json& reply, std::string_view posters);
// The titles of a list's public export, the kind of each from its `mediatype`.
std::vector<MediaRef> mdblist_export_titles(const nlohmann::json& reply, std::string_view posters);

// The catalogue of one of the user's lists: none without an integer `id` or a text `name`.
std::optional<CatalogInfo> mdblist_list_catalog(const nlohmann::json& list);
std::vector<CatalogInfo> mdblist_user_catalogs(const nlohmann::json& reply);

// The rating entry of one source's value: none for a source not shown, or a value off its
// scale: not above 0, above the scale's top (10 for IMDb, 5 for Letterboxd, 100 for the
// others), or not a number.
std::optional<TitleRating> mdblist_rating_entry(std::string_view source, double value);
// The entries of a ratings reply, in reply order.
std::vector<TitleRating> mdblist_rating_entries(const nlohmann::json& reply);

} // namespace nortavine::mdblist
