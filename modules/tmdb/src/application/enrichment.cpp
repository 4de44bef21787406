/*
 * Finds the TMDB entry behind a media id and reads from it the title's extras, its IMDb id or the
 * IMDb ids of a season's episodes. Requests about a title go through resolve_tmdb_target first,
 * which turns the id into a movie or series number. Missing settings and unresolved ids give an
 * empty outcome, while a failure of the main request after that is passed on as an error. The
 * mapping functions at the end send no requests and work only on the records they are given.
 */
#include "application/enrichment.hpp"

#include "nortavine/runtime/gather.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <tuple>
#include <utility>

namespace nortavine::tmdb {

namespace {

constexpr std::size_t kCastLimit = 20;
constexpr std::size_t kTrailerLimit = 3;
constexpr std::size_t kRecommendationLimit = 20;

// The whole text must be one number that fits 64 bits. from_chars accepts no plus sign, so one is
// removed first: "+12" gives 12, while "++12", "12a", "-5" and an overflowing number give nothing.
std::optional<std::uint64_t> read_tmdb_number(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string target_path(const TmdbTarget& target) {
    return fmt::format("/{}/{}", target.tv ? "tv" : "movie", target.id);
}

// A video id as YouTube writes them; anything else would change the watch page's address.
bool is_video_id(std::string_view key) {
    // The check for emptiness is needed because all_of is true for an empty range.
    return !key.empty() && std::ranges::all_of(key, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

// An entry without a language does not count as English, so it ranks behind those marked "en".
bool is_english(const std::optional<std::string>& language) { return language && *language == "en"; }

// The episode's IMDb id, or none when the request fails or the id is missing or malformed.
Task<std::optional<EpisodeImdbId>> episode_imdb_id_task(std::string api_base, TmdbSettings settings,
                                                        std::string path, std::uint32_t episode) {
    auto ids = co_await tmdb_get<ExternalIds>(std::move(api_base), std::move(settings), std::move(path));
    // A failure becomes a missing value here, so one bad episode does not cost the season its
    // other ids.
    if (!ids || !ids->imdb_id) co_return std::nullopt;
    auto id = make_media_id(MediaIdKind::Imdb, std::move(*ids->imdb_id));
    if (!id) co_return std::nullopt;
    co_return EpisodeImdbId{episode, std::move(*id)};
}

} // namespace

Task<std::optional<TmdbTarget>> resolve_tmdb_target(State state, TmdbSettings settings, MediaId id,
                                                    bool prefer_series) {
    switch (id.kind) {
    case MediaIdKind::TmdbMovie:
    case MediaIdKind::TmdbTv: {
        // A TMDB id already names its entry, so no request is made and prefer_series plays no
        // part.
        const auto number = read_tmdb_number(id.value);
        if (!number) co_return std::nullopt;
        co_return TmdbTarget{id.kind == MediaIdKind::TmdbTv, *number};
    }
    case MediaIdKind::Imdb: break;
    case MediaIdKind::Channel:
    case MediaIdKind::Game: co_return std::nullopt;
    }
    // An IMDb id is "tt" and digits (checked when it was made), so it is safe in the path.
    std::string path = "/find/" + id.value;
    QueryPairs pairs{{"external_source", "imdb_id"}};
    auto found = co_await tmdb_get<Find>(state->api_base(), std::move(settings), std::move(path), std::move(pairs));
    if (!found) co_return std::nullopt;
    // The preference only sets which list is looked at first. The flag in the result follows the
    // list that had an entry: with prefer_series true and only movie_results filled, the target is
    // a movie.
    const auto& first = prefer_series ? found->tv_results : found->movie_results;
    const auto& second = prefer_series ? found->movie_results : found->tv_results;
    if (!first.empty()) co_return TmdbTarget{prefer_series, first.front().id};
    if (!second.empty()) co_return TmdbTarget{!prefer_series, second.front().id};
    co_return std::nullopt;
}

Task<ServiceOutcome<MediaId>> imdb_id_of(State state, IdentityState identity, MediaId id, MediaKind kind) {
    using Outcome = ServiceOutcome<MediaId>;
    // Returned before the settings are loaded, so an IMDb id is answered even without a TMDB key.
    if (id.kind == MediaIdKind::Imdb) co_return id;
    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return Outcome::empty();
    auto target = co_await resolve_tmdb_target(state, *settings, id, kind != MediaKind::Movie);
    if (!target) co_return Outcome::empty();
    std::string path = target_path(*target) + "/external_ids";
    auto ids = co_await tmdb_get<ExternalIds>(state->api_base(), std::move(*settings), std::move(path));
    if (!ids) co_return std::move(ids.error().error);
    if (!ids->imdb_id) co_return Outcome::empty();
    auto imdb = make_media_id(MediaIdKind::Imdb, std::move(*ids->imdb_id));
    if (!imdb) co_return Outcome::empty();
    co_return std::move(*imdb);
}

Task<ServiceOutcome<TitleExtras>> title_extras(State state, IdentityState identity, MediaId id, MediaKind kind) {
    using Outcome = ServiceOutcome<TitleExtras>;
    // Taken before the first co_await and handed to remember_details at the end, so the cache is
    // told the generation in which these details were asked for.
    const std::uint64_t generation = state->generation();
    // The identity is part of the key, so details fetched with one identity's settings are not
    // given to another.
    std::string cache_key = identity_cache_text(identity) + "|" + fmt_media_id(id);
    if (auto cached = state->cached_details(cache_key)) co_return std::move(*cached);

    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return Outcome::empty();
    auto target = co_await resolve_tmdb_target(state, *settings, id, kind != MediaKind::Movie);
    if (!target) co_return Outcome::empty();
    std::string path = target_path(*target);
    // One request brings the title and its parts. Series ask for aggregate_credits, where
    // characters sit in a list of roles, and movies for credits; extras_from_details reads
    // whichever arrived. The value "null" also admits videos and images without a language.
    QueryPairs pairs{
        {"append_to_response", target->tv ? "aggregate_credits,videos,recommendations,images"
                                          : "credits,videos,recommendations,images"},
        {"include_video_language", "en,null"},
        {"include_image_language", "en,null"},
    };
    auto details = co_await tmdb_get<Details>(state->api_base(), std::move(*settings), std::move(path),
                                              std::move(pairs));
    if (!details) co_return std::move(details.error().error);
    TitleExtras extras = extras_from_details(state->image_base(), *details, target->tv);
    // Only a complete answer gets here. Errors and empty outcomes have returned above and are not
    // cached.
    state->remember_details(std::move(cache_key), extras, generation);
    co_return extras;
}

Task<ServiceOutcome<std::vector<EpisodeImdbId>>> episode_imdb_ids(State state, IdentityState identity,
                                                                  MediaId series, std::uint32_t season) {
    using Outcome = ServiceOutcome<std::vector<EpisodeImdbId>>;
    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return Outcome::empty();
    auto target = co_await resolve_tmdb_target(state, *settings, std::move(series), true);
    // The search falls back to movies when no series is found, and a movie has no seasons to ask
    // for.
    if (!target || !target->tv) co_return Outcome::empty();
    // Kept for the whole function, since each episode's path is built on it; the season request
    // gets a copy.
    const std::string season_path = fmt::format("/tv/{}/season/{}", target->id, season);
    std::string path = season_path;
    auto answer = co_await tmdb_get<Season>(state->api_base(), *settings, std::move(path));
    if (!answer) co_return std::move(answer.error().error);

    std::vector<EpisodeImdbId> found;
    const auto& episodes = answer->episodes;
    // Ten requests at a time; the next wave starts once the whole wave has ended.
    for (std::size_t start = 0; start < episodes.size(); start += kEpisodeBatchSize) {
        // The last wave may be short: with waves of ten, 23 episodes run as 0 to 9, 10 to 19 and
        // 20 to 22.
        const std::size_t end = std::min(episodes.size(), start + kEpisodeBatchSize);
        std::vector<Task<std::optional<EpisodeImdbId>>> wave;
        wave.reserve(end - start);
        for (std::size_t i = start; i < end; ++i) {
            const std::uint32_t number = episodes[i].episode_number;
            wave.push_back(episode_imdb_id_task(state->api_base(), *settings,
                                                fmt::format("{}/episode/{}/external_ids", season_path, number), number));
        }
        auto results = co_await gather(std::move(wave));
        for (auto& result : results)
            if (result) found.push_back(std::move(*result));
    }
    // Sorted by episode number whatever order the season listed them in. Episodes without a usable
    // id are left out, so the numbers may have gaps.
    std::ranges::stable_sort(found, {}, &EpisodeImdbId::episode);
    if (found.empty()) co_return Outcome::empty();
    co_return found;
}

// ---------------------------------------------------------------- mapping

std::vector<TrailerLink> choose_trailers(const std::vector<Video>& videos) {
    // Pointers into videos spare copying entries that are not chosen; they are used only within
    // this call, while the caller's vector is alive.
    std::vector<const Video*> kept;
    for (const auto& video : videos)
        if (video.site == "YouTube" && is_video_id(video.key) && (video.type == "Trailer" || video.type == "Teaser"))
            kept.push_back(&video);
    auto order = [](const Video* video) {
        // False sorts before true, so each wish is negated: English first, then trailers before
        // teasers, then official ones. An English teaser gives (false, true, ...) and goes ahead
        // of a trailer without a language, (true, false, ...). Equal videos keep TMDB's order
        // because the sort is stable.
        return std::make_tuple(!is_english(video->iso_639_1), video->type != "Trailer", !video->official);
    };
    std::ranges::stable_sort(kept, {}, order);
    std::vector<TrailerLink> trailers;
    for (const Video* video : kept) {
        // The limit applies after sorting, so the best three remain and not the first three
        // received.
        if (trailers.size() >= kTrailerLimit) break;
        trailers.push_back(TrailerLink{video->name, std::string(kYoutubeWatchAddress) + video->key});
    }
    return trailers;
}

std::optional<std::string> rating_text(std::optional<double> vote_average) {
    // An average of 0 is shown as no rating, not as "0.0". Otherwise one decimal is kept: 7.84
    // gives "7.8" and 8 gives "8.0".
    if (!vote_average || !(*vote_average > 0)) return std::nullopt;
    return fmt::format("{:.1f}", *vote_average);
}

TitleExtras extras_from_details(std::string_view image_base, const Details& details, bool tv) {
    TitleExtras extras;
    // When both are present, credits wins. Both branches are members of details, so the reference
    // binds to one of them without a copy.
    const std::optional<Credits>& credits = details.credits ? details.credits : details.aggregate_credits;
    if (credits) {
        for (const auto& member : credits->cast) {
            if (extras.cast.size() >= kCastLimit) break;
            std::string character;
            if (member.character) {
                character = *member.character;
            } else {
                // Members from aggregate_credits may carry their characters only in roles; the
                // first role that has one is shown, and without one the character stays empty.
                for (const auto& role : member.roles)
                    if (role.character) {
                        character = *role.character;
                        break;
                    }
            }
            extras.cast.push_back(
                CastCredit{member.name, std::move(character), tmdb_image_url(image_base, "w185", member.profile_path)});
        }
    }
    if (details.videos) extras.trailers = choose_trailers(details.videos->results);
    if (details.recommendations)
        extras.recommendations = list_items_to_media_refs(image_base, details.recommendations->results,
                                                          tv ? MediaKind::Series : MediaKind::Movie,
                                                          kRecommendationLimit);
    if (details.images && !details.images->logos.empty()) {
        const auto& logos = details.images->logos;
        // The first English logo is taken, or else the first of the list, which exists because an
        // empty list was ruled out above.
        auto english = std::ranges::find_if(logos, [](const ImageFile& logo) { return is_english(logo.iso_639_1); });
        const ImageFile& chosen = english != logos.end() ? *english : logos.front();
        extras.logo = tmdb_image_url(image_base, "w500", chosen.file_path);
    }
    extras.backdrop = tmdb_image_url(image_base, "w1280", details.backdrop_path);
    // An empty overview is treated like a missing one, so extras.overview never holds an empty
    // text from here.
    if (details.overview && !details.overview->empty()) extras.overview = details.overview;
    extras.rating = rating_text(details.vote_average);
    return extras;
}

} // namespace nortavine::tmdb
