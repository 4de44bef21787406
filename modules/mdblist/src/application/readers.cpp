/*
 * Turns parsed MDBList JSON and pasted references into the contract types. The readers of a whole
 * reply check its outer shape, then pass each element to the reader for a single item, list or
 * rating and keep the results that hold a value, in reply order. Fields are looked up through one
 * helper and their JSON type is tested before the value is taken, so a missing or mistyped field
 * gives an empty result or a default instead of a JSON type exception. No state is kept between
 * calls, so they may come in any order.
 */
#include "application/readers.hpp"

#include "nortavine/network/address.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>

namespace nortavine::mdblist {

namespace {

using json = nlohmann::json;

constexpr std::uint64_t kSignedLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// The decimal text of an integer within the signed 64-bit range; none for anything else.
std::optional<std::string> signed_integer_text(const json& value) {
    // The unsigned test has to come first: the JSON library counts unsigned numbers as integers
    // too, and reading a large one as int64_t would wrap to a negative number. 9223372036854775807
    // gives its text, 9223372036854775808 gives none.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > kSignedLimit) return std::nullopt;
        return std::to_string(number);
    }
    // Only negative or explicitly signed integers are left here. A float such as 2020.0 or a
    // quoted "2020" matches neither branch and gives none.
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return std::nullopt;
}

// Plain ASCII ranges keep the answer independent of the locale. A ':', '?', '#' or '%' refuses the
// piece, so "top?page=2" is not cut down to "top".
bool is_list_key_piece(std::string_view piece) {
    if (piece.empty()) return false;
    for (const char c : piece) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '.' && c != '-' && c != '_') return false;
    }
    return true;
}

// The pointer refers into `object` and is valid only as long as that value lives unchanged. A key
// holding JSON null still gives a non-null pointer, so callers test the type as well.
const json* member(const json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// `top`: the highest value of the source's scale, which starts at 0: ten stars for IMDb, five
// for Letterboxd, a Metascore of 100, and the percentages.
struct RatingSource {
    std::string_view source;
    std::string_view name;
    int decimals;
    bool percent;
    double top;
};

constexpr std::array<RatingSource, 8> kRatingSources{{
    {"imdb", "IMDb", 1, false, 10},
    {"tmdb", "TMDB", 0, true, 100},
    {"trakt", "Trakt", 0, true, 100},
    {"tomatoes", "Rotten Tomatoes", 0, true, 100},
    {"popcorn", "RT Audience", 0, true, 100},
    {"tomatoesaudience", "RT Audience", 0, true, 100},
    {"metacritic", "Metacritic", 0, false, 100},
    {"letterboxd", "Letterboxd", 1, false, 5},
}};

} // namespace

std::string percent_encode_query_value(std::string_view text) { return percent_encode(text); }

// A list's page on the website: the host, then "/lists/".
constexpr std::string_view kListsMarker = "mdblist.com/lists/";
// The 7 is the length of "/lists/". The build stops if the host name in the header changes and
// this marker does not.
static_assert(kListsMarker.starts_with(kWebsiteHostName) && kListsMarker.size() == kWebsiteHostName.size() + 7);

std::optional<std::string> list_key_from_reference(std::string_view reference) {
    std::string_view kept = reference;
    if (const auto at = reference.rfind(kListsMarker); at != std::string_view::npos)
        kept = reference.substr(at + kListsMarker.size());

    std::vector<std::string_view> pieces;
    while (!kept.empty() && pieces.size() < 2) {
        const auto cut = kept.find('/');
        const std::string_view piece = kept.substr(0, cut);
        if (!piece.empty()) pieces.push_back(piece);
        if (cut == std::string_view::npos) break;
        kept.remove_prefix(cut + 1);
    }
    if (pieces.size() < 2) return std::nullopt;
    if (!is_list_key_piece(pieces[0]) || !is_list_key_piece(pieces[1]) || pieces[1] == "json") return std::nullopt;
    return std::string(pieces[0]) + "/" + std::string(pieces[1]);
}

std::optional<std::string> mdblist_list_key(const CollectionSource& source) {
    for (const char* field : {"slug", "mdblistSlug", "url", "mdblistUrl"}) {
        const auto found = source.fields.find(field);
        // Returns even when the field yields no key: an empty slug beside a usable url gives none.
        if (found != source.fields.end()) return list_key_from_reference(found->second);
    }
    return std::nullopt;
}

std::optional<MediaRef> mdblist_item_title(const json& item, MediaKind kind, std::string_view posters) {
    const json* imdb = member(item, "imdb_id");
    if (imdb == nullptr || !imdb->is_string()) return std::nullopt;
    auto id = make_media_id(MediaIdKind::Imdb, imdb->get<std::string>());
    if (!id) return std::nullopt;

    MediaRef title;
    // The poster address is built before the next line moves the id away; swapped, it would be
    // formatted from a moved-from string.
    title.poster = fmt::format("{}/poster/small/{}/img", posters, id->value);
    title.id = std::move(*id);
    if (const json* name = member(item, "title"); name != nullptr && name->is_string()) title.title = name->get<std::string>();
    if (const json* year = member(item, "release_year")) title.year = signed_integer_text(*year);
    title.kind = kind;
    return title;
}

std::vector<MediaRef> mdblist_items_page(const json& reply, std::string_view posters) {
    std::vector<MediaRef> titles;
    const std::pair<const char*, MediaKind> groups[] = {{"movies", MediaKind::Movie}, {"shows", MediaKind::Series}};
    for (const auto& [name, kind] : groups) {
        const json* items = member(reply, name);
        // A group that is absent or not an array is skipped alone; the other one is still read.
        if (items == nullptr || !items->is_array()) continue;
        for (const json& item : *items)
            if (auto title = mdblist_item_title(item, kind, posters)) titles.push_back(std::move(*title));
    }
    return titles;
}

std::vector<MediaRef> mdblist_export_titles(const json& reply, std::string_view posters) {
    std::vector<MediaRef> titles;
    if (!reply.is_array()) return titles;
    for (const json& item : reply) {
        const json* type = member(item, "mediatype");
        // Anything but the exact text "show", a missing type included, counts as a movie.
        // `get_ref` throws on a non-string, hence the test before it.
        const bool show = type != nullptr && type->is_string() && type->get_ref<const std::string&>() == "show";
        if (auto title = mdblist_item_title(item, show ? MediaKind::Series : MediaKind::Movie, posters))
            titles.push_back(std::move(*title));
    }
    return titles;
}

std::optional<CatalogInfo> mdblist_list_catalog(const json& list) {
    const json* id = member(list, "id");
    const json* name = member(list, "name");
    if (id == nullptr || name == nullptr || !name->is_string()) return std::nullopt;
    // The numeric id becomes the catalogue's key as text, 42 as "42"; an id sent as a string drops
    // the list.
    auto key = signed_integer_text(*id);
    if (!key) return std::nullopt;
    const json* type = member(list, "mediatype");
    const bool show = type != nullptr && type->is_string() && type->get_ref<const std::string&>() == "show";
    return CatalogInfo{std::move(*key), "MDBList: " + name->get<std::string>(), {},
                       show ? MediaKind::Series : MediaKind::Movie};
}

std::vector<CatalogInfo> mdblist_user_catalogs(const json& reply) {
    std::vector<CatalogInfo> catalogs;
    if (!reply.is_array()) return catalogs;
    for (const json& list : reply)
        if (auto catalog = mdblist_list_catalog(list)) catalogs.push_back(std::move(*catalog));
    return catalogs;
}

// Source names match exactly, case included. The range test is a negated "inside" check because
// comparisons with NaN are false, so NaN fails it too.
std::optional<TitleRating> mdblist_rating_entry(std::string_view source, double value) {
    for (const RatingSource& known : kRatingSources) {
        if (known.source != source) continue;
        // 0 stands for no rating; anything off the scale, infinities and NaN included, is no
        // rating either.
        if (!(value > 0 && value <= known.top)) return std::nullopt;
        // An imdb value of 8 reads "8.0", a tmdb value of 73 "73%", a metacritic value of 81 "81".
        std::string text = known.decimals == 1 ? fmt::format("{:.1f}", value) : fmt::format("{:.0f}", value);
        if (known.percent) text += '%';
        return TitleRating{std::string(known.name), std::move(text)};
    }
    return std::nullopt;
}

// Entries are not merged: a reply with both popcorn and tomatoesaudience gives two "RT Audience"
// entries.
std::vector<TitleRating> mdblist_rating_entries(const json& reply) {
    std::vector<TitleRating> entries;
    const json* ratings = member(reply, "ratings");
    if (ratings == nullptr || !ratings->is_array()) return entries;
    for (const json& rating : *ratings) {
        const json* source = member(rating, "source");
        const json* value = member(rating, "value");
        // A null `value` is not a number, so that rating is skipped before the conversion to
        // double could throw.
        if (source == nullptr || !source->is_string() || value == nullptr || !value->is_number()) continue;
        if (auto entry = mdblist_rating_entry(source->get_ref<const std::string&>(), value->get<double>()))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

} // namespace nortavine::mdblist
