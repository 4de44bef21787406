// The hero banner of one title, the subtitle lines of the home page and its preferences.
#include "application/home.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/favorite_channels.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/runtime/gather.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <tuple>
#include <utility>

namespace nortavine::for_you {

namespace {

// The separator goes in only once the result holds text, so {"a", "b"} gives "a,b", a single piece
// stays bare and an empty vector gives an empty string.
std::string join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string joined;
    for (const auto& piece : pieces) {
        if (!joined.empty()) joined += separator;
        joined += piece;
    }
    return joined;
}

using Ratings = ServiceOutcome<std::vector<TitleRating>>;

// Takes the answer by value so that the matching entry can be moved out of it. An answer that is
// not ready and one without an "IMDb" source both give none, so provider_rating simply goes on to
// the next provider. The source name has to match exactly, case included.
std::optional<TitleRating> imdb_entry(Ratings answer) {
    if (!answer.is_ready()) return std::nullopt;
    for (auto& rating : answer.value())
        if (rating.source == "IMDb") return std::move(rating);
    return std::nullopt;
}

// The arguments are taken by value, so the coroutine frame owns them and they stay valid across
// the co_await. A missing service and an answer that is not ready look the same to home_hero,
// which then falls back on other sources.
Task<std::optional<TitleDetail>> meta_of(std::shared_ptr<CatalogService> catalog, IdentityState identity,
                                         MediaRef title) {
    if (!catalog) co_return std::nullopt;
    auto meta = co_await catalog->fetch_addon_meta(std::move(identity), title.id, title.kind);
    if (!meta.is_ready()) co_return std::nullopt;
    co_return std::move(meta.value());
}

Task<std::optional<TitleExtras>> details_of(std::shared_ptr<MetadataEnrichmentService> enrichment,
                                            IdentityState identity, MediaRef title) {
    if (!enrichment) co_return std::nullopt;
    auto details = co_await enrichment->title_extras(std::move(identity), title.id, title.kind);
    if (!details.is_ready()) co_return std::nullopt;
    co_return std::move(details.value());
}

Task<bool> trailer_on(State state, IdentityState identity) {
    auto value = co_await read_home_preference(std::move(state), std::move(identity), std::string(kTrailersKey));
    // Only the exact text "off" turns trailers off. An empty optional compares unequal to it, so
    // an unset or unreadable preference leaves them on.
    co_return value != "off";
}

// The id the ratings providers are asked with: the title's own IMDb id, else the one the
// metadata provider knows; none ends the search.
Task<std::optional<MediaId>> rating_id(std::shared_ptr<MetadataEnrichmentService> enrichment, IdentityState identity,
                                       MediaRef title, bool wanted) {
    // home_hero passes false when there are no ratings providers; the id would serve nobody, so
    // the lookup is skipped.
    if (!wanted) co_return std::nullopt;
    if (title.id.kind == MediaIdKind::Imdb) co_return title.id;
    if (!enrichment) co_return std::nullopt;
    auto imdb = co_await enrichment->imdb_id_of(std::move(identity), title.id, title.kind);
    if (!imdb.is_ready()) co_return std::nullopt;
    co_return std::move(imdb.value());
}

// The first provider in name order that gives an "IMDb" entry.
Task<std::optional<TitleRating>> provider_rating(State state, std::vector<std::shared_ptr<RatingsService>> providers,
                                                 IdentityState identity, MediaId id, MediaKind kind) {
    // Both branches pick the same provider but ask differently. Here every provider is asked, and
    // the walk over the answers keeps the name order, however fast each one was; it relies on
    // gather handing answers back in the order of the tasks.
    if (state->concurrent) {
        std::vector<Task<Ratings>> asks;
        for (const auto& provider : providers) asks.push_back(provider->title_ratings(identity, id, kind));
        auto answers = co_await gather(std::move(asks));
        for (auto& answer : answers)
            if (auto rating = imdb_entry(std::move(answer))) co_return rating;
        co_return std::nullopt;
    }
    for (const auto& provider : providers) {
        auto answer = co_await provider->title_ratings(identity, id, kind);
        // Returning here means the providers after the first match are never asked.
        if (auto rating = imdb_entry(std::move(answer))) co_return rating;
    }
    co_return std::nullopt;
}

Task<HeroRegion> channel_hero(State state, IdentityState identity, MediaRef title) {
    HeroRegion hero;
    // The subtitle is built first because the title is moved into the hero at the end; the search
    // below still compares its id too.
    hero.subtitle = title_card_subtitle(title, {}, std::nullopt);
    if (auto favorites = find(state, capability_favorite_channels())) {
        auto channels = co_await favorites->favorite_channels(std::move(identity));
        if (channels.is_ready())
            for (const auto& item : channels.value())
                if (item.title.id == title.id) {
                    // The first channel with the same id settles the search. If it has no
                    // subtitle, the description stays unset and the loop still stops.
                    if (item.subtitle) hero.description = "On now: " + *item.subtitle;
                    break;
                }
    }
    hero.title = std::move(title);
    co_return hero;
}

} // namespace

// Empty pieces are dropped and nothing is trimmed. For "a,,b" the first round takes "a" and leaves
// ",b", the second finds the comma at 0 and skips the empty piece, leaving "b", and the third
// finds no comma, adds "b" and returns. An empty text gives an empty list.
std::vector<std::string> split_preference_list(std::string_view text) {
    std::vector<std::string> ids;
    while (true) {
        const auto comma = text.find(',');
        // Without a comma the count is npos, and substr then takes all that is left, so the last
        // piece needs no special case.
        auto piece = text.substr(0, comma);
        if (!piece.empty()) ids.emplace_back(piece);
        if (comma == std::string_view::npos) return ids;
        text.remove_prefix(comma + 1);
    }
}

// Undoes split_preference_list only for ids that hold no comma; the ids from home_row_id are plain
// hex digits and the named row constants have none.
std::string join_preference_list(const std::vector<std::string>& ids) { return join(ids, ","); }

// The id is what the stored hidden, order and wide lists name a row by, so a change to the hash or
// its length would make them miss their catalogue rows. The key "a" hashes to af63dc4c8601ec8c and
// gives "af63dc4c8601".
std::string home_row_id(std::string_view catalog_key) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Reading the bytes as unsigned char keeps values above 127 from being sign-extended into the
    // upper bits of the hash. The multiplication wraps modulo 2^64, as the algorithm wants.
    for (unsigned char byte : catalog_key) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    // Padding to 16 digits keeps leading zeros, so the cut always yields 12 characters.
    return fmt::format("{:016x}", hash).substr(0, 12);
}

std::string continue_item_subtitle(const ProgressEntry& entry) {
    std::optional<std::string> time;
    // A position beyond the duration would give a negative remainder, so such an entry gets no
    // time text, just like one with no duration.
    if (entry.duration && *entry.duration >= entry.position) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(*entry.duration - entry.position).count();
        // Minutes are rounded down: 45 minutes with 33 watched leaves 720 seconds, "12 min left";
        // 119 seconds give "1 min left", and 59 or fewer "Almost done".
        time = seconds > 59 ? fmt::format("{} min left", seconds / 60) : "Almost done";
    }
    std::optional<std::string> episode;
    if (entry.episode) episode = fmt::format("S{} \u00b7 E{}", entry.episode->season, entry.episode->episode);
    if (episode && time) return fmt::format("{} \u00b7 {}", *episode, *time);
    if (episode) return *episode;
    if (time) return *time;
    return "Continue";
}

PageItem continue_item(const ProgressEntry& entry) {
    PageItem item;
    item.title = entry.title;
    const std::string id = fmt_media_id(entry.title.id);
    // The title's media id is part of each action id, so the id alone tells which title is meant.
    // An episode changes only the label, not the id.
    item.actions.push_back(ItemAction{"watched:" + id, entry.episode ? "Mark episode as watched" : "Mark as watched"});
    item.actions.push_back(ItemAction{"dismiss:" + id, "Remove from Continue watching"});
    item.subtitle = continue_item_subtitle(entry);
    item.progress = watched_fraction(entry);
    return item;
}

std::string title_card_subtitle(const MediaRef& title, const std::vector<std::string>& genres,
                                const std::optional<std::string>& rating) {
    std::vector<std::string> pieces;
    // Any kind other than Movie and Other is shown as a series.
    pieces.emplace_back(title.kind == MediaKind::Movie ? "Movie" : title.kind == MediaKind::Other ? "Live TV" : "Series");
    if (title.year) pieces.push_back(*title.year);
    // At most two genres are used, to keep the line short; a shorter list gives what it has.
    for (std::size_t i = 0; i < genres.size() && i < 2; ++i) pieces.push_back(genres[i]);
    if (rating) pieces.push_back("\u2605 " + *rating);
    return join(pieces, " \u00b7 ");
}

Task<std::optional<std::string>> read_home_preference(State state, IdentityState identity, std::string key) {
    auto preferences = find(state, capability_preferences());
    if (!preferences) co_return std::nullopt;
    auto value = co_await preferences->get_preference(std::move(identity), std::move(key));
    if (!value.is_ready()) co_return std::nullopt;
    co_return std::move(value.value());
}

Task<RowLayout> read_row_layout(State state, IdentityState identity) {
    RowLayout layout;
    // Without a settings module both reads would come back empty, so the default layout is
    // returned at once: it hides nothing and leaves the rows in built order.
    if (!find(state, capability_preferences())) co_return layout;
    std::optional<std::string> hidden;
    std::optional<std::string> order;
    if (state->concurrent) {
        auto hidden_ask = read_home_preference(state, identity, std::string(kHiddenRowsKey));
        auto order_ask = read_home_preference(state, identity, std::string(kRowOrderKey));
        std::tie(hidden, order) = co_await gather_all(std::move(hidden_ask), std::move(order_ask));
    } else {
        hidden = co_await read_home_preference(state, identity, std::string(kHiddenRowsKey));
        order = co_await read_home_preference(state, identity, std::string(kRowOrderKey));
    }
    if (hidden) layout.hidden = split_preference_list(*hidden);
    if (order) layout.order = split_preference_list(*order);
    co_return layout;
}

Task<std::vector<std::string>> read_wide_rows(State state, IdentityState identity) {
    auto wide = co_await read_home_preference(std::move(state), std::move(identity), std::string(kWideRowsKey));
    // An unset key and a stored empty text differ: the first makes Continue watching wide, the
    // second makes no row wide. The temporary string lives until the end of the full expression,
    // long enough for the string_view parameter.
    co_return split_preference_list(wide ? *wide : std::string(kContinueRow));
}

Task<HeroRegion> home_hero(State state, IdentityState identity, MediaRef title) {
    // A live channel takes its own path, which asks neither metadata nor ratings and reads no
    // trailer preference.
    if (title.kind == MediaKind::Other) co_return co_await channel_hero(std::move(state), std::move(identity), std::move(title));

    auto catalog = find(state, capability_catalog());
    auto enrichment = find(state, capability_metadata_enrichment());
    std::vector<std::shared_ptr<RatingsService>> providers;
    for (auto& [key, provider] : providers_with_prefix<RatingsService>(*state->reader, kFamilyRatings))
        providers.push_back(std::move(provider));

    std::optional<TitleDetail> meta;
    std::optional<TitleExtras> details;
    bool trailer = true;
    std::optional<MediaId> id;
    // These four lookups do not depend on one another. The provider ratings do need the id, so
    // they are asked only after this step in both modes.
    if (state->concurrent) {
        auto meta_ask = meta_of(catalog, identity, title);
        auto details_ask = details_of(enrichment, identity, title);
        auto trailer_ask = trailer_on(state, identity);
        auto id_ask = rating_id(enrichment, identity, title, !providers.empty());
        std::tie(meta, details, trailer, id) = co_await gather_all(std::move(meta_ask), std::move(details_ask),
                                                                   std::move(trailer_ask), std::move(id_ask));
    } else {
        meta = co_await meta_of(catalog, identity, title);
        details = co_await details_of(enrichment, identity, title);
        trailer = co_await trailer_on(state, identity);
        id = co_await rating_id(enrichment, identity, title, !providers.empty());
    }
    std::optional<TitleRating> rating;
    if (id) rating = co_await provider_rating(state, std::move(providers), identity, std::move(*id), title.kind);

    // The fallback goes into the subtitle, the provider's rating into hero.rating, so a hero never
    // shows both. The add-on's rating wins over the one from the metadata provider.
    std::optional<std::string> fallback;
    if (!rating) {
        if (meta && meta->imdb_rating) fallback = meta->imdb_rating;
        else if (details && details->rating) fallback = details->rating;
    }
    static const std::vector<std::string> kNoGenres;
    HeroRegion hero;
    hero.subtitle = title_card_subtitle(title, meta ? meta->genres : kNoGenres, fallback);
    // Image and description are chosen separately, add-on first, so one hero can mix sources: an
    // add-on with a background but no description gives the image, and the description comes from
    // the overview.
    hero.image = meta && meta->background ? meta->background : details ? details->backdrop : std::nullopt;
    hero.description = meta && meta->description ? meta->description : details ? details->overview : std::nullopt;
    if (details) hero.logo = details->logo;
    if (trailer && details && !details->trailers.empty()) hero.trailer = details->trailers.front().url;
    hero.rating = std::move(rating);
    // Moved last, since the subtitle and the rating lookup above still read the title.
    hero.title = std::move(title);
    co_return hero;
}

} // namespace nortavine::for_you
