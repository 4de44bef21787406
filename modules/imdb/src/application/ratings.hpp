// IMDb ratings of titles and of the episodes of a season, from the built-in catalogue add-on's
// metadata and a batch ratings API, kept in memory for six hours less one second. Nothing here
// ever fails: a source that cannot answer gives no rating.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/services/ratings.hpp"
#include "nortavine/host/registry.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::imdb {

inline constexpr std::string_view kSourceName = "IMDb";
inline constexpr std::chrono::seconds kRatingFreshness{21599};
// Ids asked for in one batch request.
inline constexpr std::size_t kBatchSize = 100;

// Scheme and host of each source, no trailing '/'.
struct Endpoints {
    std::string metadata;
    std::string ratings;
};

using Clock = std::function<std::chrono::steady_clock::time_point()>;
using EpisodeRatingList = std::vector<std::pair<std::uint32_t, std::string>>;

// The module's shared state: the registry reader (to find EpisodeIds@1) and the two caches, each
// behind its own lock, held only to look up and copy or to replace an entry, never across a
// request. Entries are replaced, never removed.
class ImdbState {
public:
    ImdbState(std::shared_ptr<CapabilityReader> capabilities, Endpoints endpoints, Clock clock);

    const CapabilityReader& capabilities() const { return *capabilities_; }
    const Endpoints& endpoints() const { return endpoints_; }

    // A fresh entry: the rating, or none when none was found.
    std::optional<std::optional<std::string>> cached_title(const std::string& id) const;
    void keep_title(const std::string& id, std::optional<std::string> rating);
    std::optional<EpisodeRatingList> cached_season(const std::string& id, std::uint32_t season) const;
    void keep_season(const std::string& id, std::uint32_t season, EpisodeRatingList ratings);

private:
    template <class T>
    struct Entry {
        std::chrono::steady_clock::time_point fetched_at;
        T value;
    };
    bool fresh(std::chrono::steady_clock::time_point fetched_at) const;

    std::shared_ptr<CapabilityReader> capabilities_;
    Endpoints endpoints_;
    Clock clock_;
    mutable std::mutex titles_mutex_;
    std::map<std::string, Entry<std::optional<std::string>>, std::less<>> titles_;
    mutable std::mutex seasons_mutex_;
    std::map<std::pair<std::string, std::uint32_t>, Entry<EpisodeRatingList>> seasons_;
};

using State = std::shared_ptr<ImdbState>;

// The rating as shown ("7.3", "10.0") of a JSON number or text (a decimal comma is read as a
// point); none for anything else, and for a value not above 0 or above 10.
std::optional<std::string> imdb_rating_text(const nlohmann::json& value);

// IMDb id to rating text for the valid ids ("tt" and digits) among `ids`, from one batch
// request; empty without a valid id or when the request fails.
Task<std::map<std::string, std::string>> fetch_imdb_ratings(std::string ratings_api, std::vector<std::string> ids);

Task<ServiceOutcome<std::vector<TitleRating>>> imdb_title_rating(State state, MediaId title, MediaKind kind);
Task<ServiceResult<std::vector<EpisodeRating>>> imdb_episode_ratings(State state, IdentityState identity, MediaId series,
                                                                     std::uint32_t season);

} // namespace nortavine::imdb
