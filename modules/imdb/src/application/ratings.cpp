/*
 * Answers rating requests from an in-memory cache first and from the network only when an entry is
 * missing or too old. A single title is looked up in the add-on's metadata and then, if that gives
 * no rating, in the batch API. A season first needs the IMDb ids of its episodes from another
 * service, and these then go to the batch API in chunks. Both paths turn ratings into text with
 * the same parser and write their result back to the shared ImdbState, whose two maps each have
 * their own mutex. Network failures never reach the caller as errors; they show as missing
 * ratings.
 */
#include "application/ratings.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace nortavine::imdb {

namespace {

using json = nlohmann::json;

// Requires "tt" and at least one digit, so "tt" alone fails on its length. Ids that pass go into
// addresses unescaped, which works because they hold nothing but letters and digits.
bool is_imdb_id(std::string_view text) {
    return text.size() >= 3 && text.starts_with("tt") &&
           std::all_of(text.begin() + 2, text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The condition is written as a negation so that NaN, for which every comparison is false, is
// refused along with zero, negatives and values above 10. 7.84 becomes "7.8" and 10 becomes
// "10.0".
std::optional<std::string> rating_of_value(double value) {
    if (!(value > 0 && value <= 10)) return std::nullopt;
    return fmt::format("{:.1f}", value);
}

Task<std::expected<json, NetworkError>> imdb_get(std::string address) {
    co_return co_await fetch_json<json>(std::move(address));
}

} // namespace

ImdbState::ImdbState(std::shared_ptr<CapabilityReader> capabilities, Endpoints endpoints, Clock clock)
    : capabilities_(std::move(capabilities)), endpoints_(std::move(endpoints)), clock_(std::move(clock)) {
    // An empty std::function would throw when called, so the monotonic clock takes its place here
    // and the other methods can call clock_ without checking.
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

// The age is cut to whole seconds before the comparison, and the limit itself still counts as
// fresh: an entry 0.9 seconds past kRatingFreshness is still used, one a full second past it is
// not.
bool ImdbState::fresh(std::chrono::steady_clock::time_point fetched_at) const {
    return std::chrono::duration_cast<std::chrono::seconds>(clock_() - fetched_at) <= kRatingFreshness;
}

// The outer optional says whether there is a usable entry, the inner one whether the title has a
// rating. An empty inner value is a real answer, "asked and none found", and must not be taken for
// a miss. The value is copied out while the lock is held.
std::optional<std::optional<std::string>> ImdbState::cached_title(const std::string& id) const {
    std::lock_guard lock(titles_mutex_);
    const auto found = titles_.find(id);
    if (found == titles_.end() || !fresh(found->second.fetched_at)) return std::nullopt;
    return found->second.value;
}

void ImdbState::keep_title(const std::string& id, std::optional<std::string> rating) {
    const auto now = clock_();
    std::lock_guard lock(titles_mutex_);
    // Overwrites an outdated entry and restarts its age. When two requests fetched the same title
    // at once, the later write stands.
    titles_.insert_or_assign(id, Entry<std::optional<std::string>>{now, std::move(rating)});
}

// An empty list is a valid cached answer for a season without ratings; only nullopt means that the
// season has to be fetched.
std::optional<EpisodeRatingList> ImdbState::cached_season(const std::string& id, std::uint32_t season) const {
    std::lock_guard lock(seasons_mutex_);
    const auto found = seasons_.find(std::make_pair(id, season));
    if (found == seasons_.end() || !fresh(found->second.fetched_at)) return std::nullopt;
    return found->second.value;
}

void ImdbState::keep_season(const std::string& id, std::uint32_t season, EpisodeRatingList ratings) {
    const auto now = clock_();
    std::lock_guard lock(seasons_mutex_);
    seasons_.insert_or_assign(std::make_pair(id, season), Entry<EpisodeRatingList>{now, std::move(ratings)});
}

// Accepts a JSON number or a string. " 8,1 " is trimmed, its comma becomes a point and the result
// is "8.1". The whole text has to be a number, so "7.5/10" stops at the slash and gives nothing.
std::optional<std::string> imdb_rating_text(const json& value) {
    if (value.is_number()) return rating_of_value(value.get<double>());
    if (!value.is_string()) return std::nullopt;
    std::string text(trim_unicode_white_space(value.get_ref<const std::string&>()));
    std::replace(text.begin(), text.end(), ',', '.');
    double number = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failure] = std::from_chars(text.data(), end, number);
    if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
    return rating_of_value(number);
}

// Returns only the ids that have a rating. A failed request or an unexpected reply gives an empty
// map, so the caller cannot tell it from titles without ratings.
Task<std::map<std::string, std::string>> fetch_imdb_ratings(std::string ratings_api, std::vector<std::string> ids) {
    std::map<std::string, std::string> ratings;
    std::string query;
    for (const std::string& id : ids) {
        if (!is_imdb_id(id)) continue;
        query += query.empty() ? "id=" : "&id=";
        query += id;
    }
    // With no valid id left there is nothing to ask, and no request is sent.
    if (query.empty()) co_return ratings;
    std::string address = ratings_api + "/api/ratings?" + query;
    auto reply = co_await imdb_get(std::move(address));
    if (!reply || !reply->is_array()) co_return ratings;
    for (const json& element : *reply) {
        if (!element.is_object()) continue;
        const auto id = element.find("imdbId");
        const auto rating = element.find("rating");
        if (id == element.end() || !id->is_string() || rating == element.end()) continue;
        // Keyed by the id in the reply, not by the position in the request, so order and gaps
        // don't matter. If an id occurs twice, the last usable rating wins.
        if (auto text = imdb_rating_text(*rating)) ratings.insert_or_assign(id->get<std::string>(), std::move(*text));
    }
    co_return ratings;
}

// The parameters are taken by value because the coroutine can be suspended during a request, and
// references to the caller's objects might not outlive that.
Task<ServiceOutcome<std::vector<TitleRating>>> imdb_title_rating(State state, MediaId title, MediaKind kind) {
    using Outcome = ServiceOutcome<std::vector<TitleRating>>;
    if (title.kind != MediaIdKind::Imdb || !is_imdb_id(title.value)) co_return Outcome::empty();
    if (kind != MediaKind::Movie && kind != MediaKind::Series) co_return Outcome::empty();

    std::optional<std::string> rating;
    if (auto cached = state->cached_title(title.value)) {
        // A cached "no rating" leaves this empty and still skips both requests.
        rating = std::move(*cached);
    } else {
        std::string address = state->endpoints().metadata + "/meta/" + (kind == MediaKind::Movie ? "movie" : "series") +
                              "/" + title.value + ".json";
        auto reply = co_await imdb_get(std::move(address));
        // A failure, a missing field or an unreadable value all leave rating empty, which leads on
        // to the batch API below.
        if (reply && reply->is_object()) {
            const auto meta = reply->find("meta");
            if (meta != reply->end() && meta->is_object()) {
                const auto value = meta->find("imdbRating");
                if (value != meta->end()) rating = imdb_rating_text(*value);
            }
        }
        // The add-on does not know every title: the batch API may.
        if (!rating) {
            std::vector<std::string> one{title.value};
            auto batch = co_await fetch_imdb_ratings(state->endpoints().ratings, std::move(one));
            if (const auto found = batch.find(title.value); found != batch.end()) rating = found->second;
        }
        // Also kept when no rating was found, so a title unknown to both sources does not cost two
        // requests on every call.
        state->keep_title(title.value, rating);
    }
    if (!rating) co_return Outcome::empty();
    co_return Outcome(std::vector<TitleRating>{TitleRating{std::string(kSourceName), std::move(*rating)}});
}

// Any reason for having nothing, such as a foreign id or a missing episode id service, gives an
// empty list and not an error.
Task<ServiceResult<std::vector<EpisodeRating>>> imdb_episode_ratings(State state, IdentityState identity, MediaId series,
                                                                     std::uint32_t season) {
    std::vector<EpisodeRating> entries;
    if (series.kind != MediaIdKind::Imdb || !is_imdb_id(series.value)) co_return entries;

    std::optional<EpisodeRatingList> rated = state->cached_season(series.value, season);
    if (!rated) {
        // Looked up only when the cache has no answer, so a cached season needs no episode id
        // service.
        auto found = require_service(state->capabilities(), capability_episode_ids());
        if (!found) co_return entries;
        std::shared_ptr<EpisodeIdsService> episode_ids = std::move(*found);
        auto episodes = co_await episode_ids->episode_imdb_ids(std::move(identity), series, season);
        // No list, or a failure: nothing is shown and nothing is kept, so the next call asks again.
        if (!episodes.is_ready()) co_return entries;

        std::vector<std::string> ids;
        for (const EpisodeImdbId& episode : episodes.value())
            if (episode.id.kind == MediaIdKind::Imdb) ids.push_back(episode.id.value);
        // One batch after another: the public ratings API is asked for at most 100 ids at a
        // time and never by several requests at once.
        std::map<std::string, std::string> ratings;
        // With 230 ids and a batch size of 100, the ranges are 0 to 100, 100 to 200 and 200 to
        // 230; min keeps the last one inside the list.
        for (std::size_t from = 0; from < ids.size(); from += kBatchSize) {
            const auto to = std::min(ids.size(), from + kBatchSize);
            std::vector<std::string> chunk(ids.begin() + static_cast<std::ptrdiff_t>(from),
                                           ids.begin() + static_cast<std::ptrdiff_t>(to));
            auto answered = co_await fetch_imdb_ratings(state->endpoints().ratings, std::move(chunk));
            for (auto& [id, text] : answered) ratings.insert_or_assign(id, std::move(text));
        }

        // Creates an empty list first, so that a season in which nothing is rated is still kept as
        // an answer.
        rated.emplace();
        // Goes through the episodes again instead of the ratings map: this keeps the service's
        // order and ties each rating to its episode, and two episodes sharing an id both get it.
        for (const EpisodeImdbId& episode : episodes.value()) {
            if (episode.id.kind != MediaIdKind::Imdb) continue;
            if (const auto found_rating = ratings.find(episode.id.value); found_rating != ratings.end())
                rated->emplace_back(episode.episode, found_rating->second);
        }
        // Hands over a copy, because the loop below moves the texts out of rated.
        state->keep_season(series.value, season, *rated);
    }
    // Moving is fine for a cached season too, since cached_season returned a copy and the stored
    // list stays whole.
    for (auto& [episode, text] : *rated) entries.push_back(EpisodeRating{std::string(kSourceName), std::move(text), episode});
    co_return entries;
}

} // namespace nortavine::imdb
