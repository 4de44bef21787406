/*
 * Searches the add-ons for titles and turns their replies into the shapes the pages show. A search
 * sends one request per searchable movie or series catalogue, merges the answers by turns and, for
 * a kids profile, keeps the titles whose fetched details pass the genre check. Details are asked
 * of one add-on after another through meta_from_addons, which the kids check and fetch_addon_meta
 * share. detail_to_title then converts the episodes, sorts them and cuts them, and the cut relies
 * on the sort. In both paths a title that was found outranks a network error met on the way.
 */
#include "application/search_meta.hpp"

#include "application/merged_catalog.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/errors.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace nortavine::catalogs {

namespace {

constexpr log::Logger kSearchLog("catalogs");

// The names of the add-ons whose searches failed, for the household: "A", "A and B", "A, B and C".
std::string failed_search_text(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // With two names, i = 1 is already the last, so " and " is used and no comma appears.
        if (i > 0) joined += i + 1 == names.size() ? " and " : ", ";
        joined += names[i];
    }
    return joined + " didn't answer the search. Try again later, or check " +
           (names.size() == 1 ? "the add-on" : "the add-ons") + " in Settings, Add-ons.";
}

// The first `count` characters of UTF-8 text (never cutting one in two).
std::string first_characters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size() && seen < count; ++seen) {
        // Steps over the lead byte, then over the continuation bytes (10xxxxxx) behind it. For
        // "é", bytes C3 A9, end goes from 0 to 2 and one character is counted.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(text.substr(0, end));
}

// The details of one title from the first of `addons` that has them.
Task<ServiceOutcome<TitleDetail>> meta_from_addons(std::shared_ptr<CatalogsState> state,
                                                   const std::vector<InstalledAddon>& addons, MediaId id,
                                                   MediaKind kind) {
    const std::string type = kind == MediaKind::Series ? "series" : "movie";
    std::optional<NetworkError> last_error;
    // The list is held by reference across each co_await, so the caller must keep it alive until
    // the task ends; both callers await with the list in their own frame. Order matters, as the
    // first usable title wins and later add-ons are not asked.
    for (const auto& addon : addons) {
        if (!manifest_supports(addon.manifest, "meta", type, id.value)) continue;
        auto detail = co_await state->client().fetch_meta_detail(addon.url, type, id.value);
        if (!detail) {
            last_error = std::move(detail.error());
            continue;
        }
        if (!*detail) {
            // A reply without details counts as a 404. If no later add-on has the title, the
            // caller therefore gets an error, not an empty outcome.
            last_error = NetworkError::status(404);
            continue;
        }
        if (auto title = detail_to_title(**detail, kind)) co_return std::move(*title);
    }
    // Empty is left for the case where no add-on was asked, or those asked gave details whose id
    // could not be used. After several failures the last one is reported: a 404 followed by a
    // timeout gives the timeout.
    if (last_error) co_return service_error_from_network(std::move(*last_error));
    co_return ServiceOutcome<TitleDetail>::empty();
}

} // namespace

// Lists {A, B} and {B, C} give A, B, C: the first round takes A and B, the second skips the
// repeated B and takes C. Only the id decides what is a repeat, and the item met first is the one
// kept. A skipped item is not replaced by the next one of its list in that round.
std::vector<MediaRef> merge_round_robin(const std::vector<std::vector<MediaRef>>& lists) {
    std::size_t longest = 0;
    for (const auto& list : lists) longest = std::max(longest, list.size());
    std::vector<MediaRef> merged;
    std::set<MediaId> taken;
    for (std::size_t i = 0; i < longest; ++i)
        for (const auto& list : lists)
            if (i < list.size() && taken.insert(list[i].id).second) merged.push_back(list[i]);
    return merged;
}

std::optional<EpisodeInfo> video_to_episode(const Video& video, const MediaId& title) {
    // Tests that a season is present, not its value, so season 0 (specials) passes.
    if (!video.season) return std::nullopt;
    // The episode field outranks number, which serves only when episode is absent.
    auto number = video.episode ? video.episode : video.number;
    if (!number) return std::nullopt;
    EpisodeInfo episode;
    episode.title = title;
    episode.season = *video.season;
    episode.episode = *number;
    if (video.title) episode.name = *video.title;
    else if (video.name) episode.name = *video.name;
    else episode.name = "Episode " + std::to_string(*number);
    // Ten characters keep the date of an ISO timestamp: "2021-03-04T00:00:00.000Z" becomes
    // "2021-03-04".
    if (video.released) episode.released = first_characters(*video.released, 10);
    episode.thumbnail = video.thumbnail;
    episode.overview = video.overview ? video.overview : video.description;
    return episode;
}

void sort_episodes(std::vector<EpisodeInfo>& episodes) {
    // Specials sort after every numbered season.
    auto season_rank = [](std::uint32_t season) {
        // 2^32 is one above the largest 32-bit season, so no numbered season can tie with the
        // specials; the rank needs 64 bits for that. Seasons 0, 2, 1 come out as 1, 2, 0.
        return season == 0 ? std::uint64_t{1} << 32 : std::uint64_t{season};
    };
    std::stable_sort(episodes.begin(), episodes.end(), [&](const EpisodeInfo& a, const EpisodeInfo& b) {
        auto ra = season_rank(a.season), rb = season_rank(b.season);
        if (ra != rb) return ra < rb;
        return a.episode < b.episode;
    });
}

namespace {

// Of sorted episodes, the first kTitleMaxSeasons seasons with the first kSeasonMaxEpisodes of each.
void keep_shown_seasons(std::vector<EpisodeInfo>& episodes) {
    // Compacts in place: `at` reads each episode and `kept` marks where the next survivor goes. A
    // new season is noticed by a change of number, so unsorted input would count one season
    // several times. As specials sort last, they are the first to go: 200 numbered seasons plus
    // specials lose the specials.
    std::size_t seasons = 0;
    std::size_t in_season = 0;
    std::uint32_t season = 0;
    auto kept = episodes.begin();
    for (auto at = episodes.begin(); at != episodes.end(); ++at) {
        // The seasons == 0 test starts the first season even when its number is 0, the initial
        // value of `season`.
        if (seasons == 0 || at->season != season) {
            // Leaving here keeps `kept` where it is, so this season and all after it fall into the
            // erased tail.
            if (++seasons > kTitleMaxSeasons) break;
            season = at->season;
            in_season = 0;
        }
        // The count is compared before it is raised: the 2,000th episode sees 1,999 and stays, the
        // 2,001st sees 2,000 and is passed over.
        if (in_season++ >= kSeasonMaxEpisodes) continue;
        // Until something has been dropped both iterators are equal, and the test avoids moving an
        // episode onto itself.
        if (kept != at) *kept = std::move(*at);
        ++kept;
    }
    if (kept == episodes.end()) return;
    // Logged before the erase, while size() still gives the full count: one season of 2,500
    // episodes reports 2,500 and 2,000.
    kSearchLog.warning("a title's details list {} episodes in more seasons or longer seasons than the page shows; "
                       "{} were kept",
                       episodes.size(), static_cast<std::size_t>(kept - episodes.begin()));
    episodes.erase(kept, episodes.end());
    episodes.shrink_to_fit(); // the room of those left out goes too
}

} // namespace

std::optional<TitleDetail> detail_to_title(const MetaDetail& detail, MediaKind kind) {
    // The title carries the id the add-on replied with, not the one that was asked for.
    auto id = media_id_from_addon_id(detail.id);
    if (!id) return std::nullopt;
    TitleDetail title;
    title.id = std::move(*id);
    title.title = detail.name;
    title.kind = kind;
    if (detail.release_info && !detail.release_info->empty()) title.release = detail.release_info;
    title.poster = detail.poster;
    title.background = detail.background;
    title.description = detail.description;
    title.runtime = detail.runtime;
    title.imdb_rating = detail.imdb_rating;
    title.genres = detail.genres;
    title.cast = detail.cast;
    title.director = detail.director;
    // Uses title.id because `id` has been moved from above. Videos without a season or a number
    // are left out.
    for (const auto& video : detail.videos)
        if (auto episode = video_to_episode(video, title.id)) title.episodes.push_back(std::move(*episode));
    sort_episodes(title.episodes);
    keep_shown_seasons(title.episodes);
    return title;
}

Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(std::shared_ptr<CatalogsState> state,
                                                            IdentityState identity, std::string query) {
    std::string trimmed(trim_unicode_white_space(query));
    if (trimmed.empty()) co_return ServiceOutcome<std::vector<MediaRef>>::empty();
    // If the profile cannot be read, the search ends with that error rather than showing results
    // that skipped the kids check.
    auto kids = co_await is_kids_profile(state, identity);
    if (!kids) co_return std::move(kids.error());

    auto addons = co_await installed_catalog_addons(state, identity);
    // Every searchable catalogue is asked at once; the answers are read in catalogue order.
    std::vector<std::pair<const InstalledAddon*, const ManifestCatalog*>> searched;
    // Grows in step with `searched`, so replies[i] belongs to searched[i]. The pointers in
    // `searched` point into `addons`, which must not change while they are in use.
    std::vector<Task<std::expected<std::vector<MetaPreview>, NetworkError>>> asks;
    for (const auto& addon : addons) {
        for (const auto& catalog : addon.manifest.catalogs) {
            if (!catalog_has_extra(catalog, "search") || (catalog.type != "movie" && catalog.type != "series"))
                continue;
            std::vector<AddonExtra> extras{AddonExtra{"search", trimmed}};
            searched.emplace_back(&addon, &catalog);
            asks.push_back(state->client().fetch_addon_catalog(addon.url, catalog.type, catalog.id, std::move(extras)));
        }
    }
    auto replies = co_await gather(std::move(asks));

    // Nothing installed can search: not "no results", which would send the household looking
    // for another spelling.
    if (searched.empty()) co_return MissingCapability{capability_catalog()};

    // Gets one list per catalogue that replied, even an empty one, so it is empty only when no
    // catalogue replied.
    std::vector<std::vector<MediaRef>> answers;
    std::optional<NetworkError> last_error;
    std::vector<std::string> failed_addons; // their names, each once, in catalogue order
    for (std::size_t i = 0; i < replies.size(); ++i) {
        auto& previews = replies[i];
        if (!previews) {
            const std::string& given = searched[i].first->manifest.name;
            const std::string name = given.empty() ? "An add-on" : given;
            kSearchLog.info("search failed at the add-on \"{}\": {}", name, fmt_network_error(previews.error()));
            // An add-on whose movie and series searches both fail is named once. Add-ons without a
            // name share the one entry "An add-on".
            if (std::ranges::find(failed_addons, name) == failed_addons.end()) failed_addons.push_back(name);
            // The log line above reads the error, so the move has to come after it.
            last_error = std::move(previews.error());
            continue;
        }
        auto kind = default_kind_for_type(searched[i].second->type);
        std::vector<MediaRef> refs;
        for (const auto& preview : *previews)
            if (auto ref = preview_to_media_ref(preview, kind)) refs.push_back(std::move(*ref));
        answers.push_back(std::move(refs));
    }

    auto merged = merge_round_robin(answers);
    // Of 35 merged titles the first 20 are checked; if 12 pass, those 12 are the result, and the
    // 15 unchecked ones are dropped with the rest.
    if (*kids) {
        // The first titles are checked at once; the add-ons listed above answer, so the table
        // is not read again for every title.
        const std::size_t checked = std::min(merged.size(), kKidsSearchChecks);
        std::vector<Task<ServiceOutcome<TitleDetail>>> checks;
        checks.reserve(checked);
        for (std::size_t i = 0; i < checked; ++i)
            checks.push_back(meta_from_addons(state, addons, merged[i].id, merged[i].kind));
        auto details = co_await gather(std::move(checks));
        // A title whose details failed or were not found is left out too, as its genres are
        // unknown.
        std::vector<MediaRef> allowed;
        for (std::size_t i = 0; i < checked; ++i)
            if (details[i].is_ready() && allowed_for_kids(details[i].value().genres))
                allowed.push_back(std::move(merged[i]));
        merged = std::move(allowed);
    }

    if (!merged.empty()) co_return merged;
    // One catalogue that answered with nothing is enough for an empty result, even if the others
    // failed. The same holds when the kids check removed every title.
    if (last_error && answers.empty()) {
        // Every catalogue that can search failed: which add-ons, in the household's words; the
        // errors themselves are in the log.
        ServiceError failed = service_error_from_network(std::move(*last_error));
        // Replaces only the text; the rest of the converted error stays as it was.
        failed.message = failed_search_text(failed_addons);
        co_return failed;
    }
    co_return ServiceOutcome<std::vector<MediaRef>>::empty();
}

Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                                   MediaId id, MediaKind kind) {
    // `reached` holds both the add-ons that can be asked and the error of one that could not, and
    // it lives in this frame while meta_from_addons refers to its list.
    auto reached = co_await reached_catalog_addons(state, std::move(identity));
    auto found = co_await meta_from_addons(state, reached.addons, std::move(id), kind);
    // Nobody that answered knows the title, but an add-on could not be reached: that is no
    // answer that nobody knows it (the household would be told to add an add-on it has).
    if (found.is_empty() && reached.unreachable) co_return service_error_from_network(std::move(*reached.unreachable));
    co_return found;
}

} // namespace nortavine::catalogs
