// Trakt as catalogue rows (watchlist, recommendations, trending, up next, the airing calendar)
// and public Trakt lists as collection sources.
#include "application/trakt_service.hpp"

#include "nortavine/runtime/gather.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

namespace nortavine::trakt {

namespace {

struct RowKind {
    std::string_view kind;
    std::string_view title;
};
constexpr RowKind kPagedRows[] = {{"watchlist", "Watchlist"}, {"recommendations", "Recommended"}, {"trending", "Trending"}};

CatalogInfo row(std::string key, std::string name, MediaKind kind) {
    CatalogInfo info;
    info.key = std::move(key);
    info.name = std::move(name);
    info.kind = kind;
    return info;
}

// Today in UTC as YYYY-MM-DD.
std::string utc_date() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day date(today);
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

std::string last_watched(const nlohmann::json& element) {
    if (!element.is_object()) return {};
    auto found = element.find("last_watched_at");
    return found != element.end() && found->is_string() ? found->get<std::string>() : std::string();
}

} // namespace

Task<ServiceResult<std::vector<nlohmann::json>>> TraktService::get_list(std::optional<IdentityState> identity,
                                                                        std::string path) {
    std::vector<nlohmann::json> elements;
    ElementSink keep = [&elements](nlohmann::json& element) { elements.push_back(std::move(element)); };
    auto read = co_await get_each(std::move(identity), std::move(path), kListReply, std::move(keep));
    if (!read) co_return std::unexpected(std::move(read.error()));
    co_return elements;
}

Task<ServiceOutcome<std::vector<CatalogInfo>>> TraktService::list(IdentityState identity) {
    auto client = co_await load_client();
    if (!client) co_return ServiceOutcome<std::vector<CatalogInfo>>::empty();
    const bool connected = (co_await current_tokens(identity, *client)).has_value();
    std::vector<CatalogInfo> rows;
    for (const auto& paged : kPagedRows) {
        if (!connected && paged.kind != "trending") continue;
        rows.push_back(row(fmt::format("{}:movie", paged.kind), fmt::format("Trakt {} Movies", paged.title),
                           MediaKind::Movie));
        rows.push_back(row(fmt::format("{}:show", paged.kind), fmt::format("Trakt {} Series", paged.title),
                           MediaKind::Series));
    }
    if (connected) {
        rows.push_back(row("upnext:show", "Trakt: up next", MediaKind::Series));
        rows.push_back(row("calendar:show", "Trakt: airing in the next 2 weeks", MediaKind::Series));
    }
    co_return rows;
}

Task<ServiceOutcome<CatalogPage>> TraktService::page(IdentityState identity, CatalogPageRequest request) {
    const auto colon = request.key.find(':');
    if (colon == std::string::npos) co_return make_request_error("Unknown Trakt catalog.");
    const std::string kind = request.key.substr(0, colon);
    const std::string type = request.key.substr(colon + 1);
    if (kind == "upnext") {
        if (request.skip != 0) co_return ServiceOutcome<CatalogPage>::empty();
        co_return co_await up_next(std::move(identity));
    }
    const bool films = type == "movie";
    const std::string_view type_word = films ? "movies" : "shows";
    const std::string_view member = films ? "movie" : "show";
    const MediaKind media_kind = films ? MediaKind::Movie : MediaKind::Series;
    const std::uint32_t page_number = request.skip / kPageSize + 1;
    const bool single_page = kind == "calendar" || kind == "recommendations";
    if (single_page && page_number >= 2) co_return ServiceOutcome<CatalogPage>::empty();

    std::string path;
    std::optional<IdentityState> who = identity;
    if (kind == "watchlist") {
        path = fmt::format("/sync/watchlist/{}/added?page={}&limit={}", type_word, page_number, kPageSize);
    } else if (kind == "recommendations") {
        path = fmt::format("/recommendations/{}?limit=50&ignore_collected=true", type_word);
    } else if (kind == "calendar") {
        path = fmt::format("/calendars/my/shows/{}/14", utc_date());
    } else {
        path = fmt::format("/{}/trending?page={}&limit={}", type_word, page_number, kPageSize);
        who.reset();
    }
    auto reply = co_await get_list(std::move(who), std::move(path));
    if (!reply) co_return std::move(reply.error());
    CatalogPage page;
    for (const auto& element : *reply)
        if (auto title = trakt_title_ref(item_of(element, member), media_kind, endpoints_.poster_base))
            page.items.push_back(std::move(*title));
    if (page.items.empty()) co_return ServiceOutcome<CatalogPage>::empty();
    page.has_more = !single_page && reply->size() >= kPageSize;
    co_return page;
}

Task<std::optional<MediaRef>> TraktService::next_episode_of(IdentityState identity, std::uint64_t trakt_id,
                                                            MediaRef series) {
    auto client = co_await load_client();
    if (!client) co_return std::nullopt;
    auto tokens = co_await current_tokens(std::move(identity), *client);
    if (!tokens) co_return std::nullopt;
    auto headers = trakt_headers(*client, tokens->access);
    auto url = fmt::format("{}/shows/{}/progress/watched?hidden=false&specials=false", endpoints_.api_base, trakt_id);
    auto reply = co_await get_json(std::move(url), std::move(headers));
    if (!reply || !reply->is_object()) co_return std::nullopt;
    auto next = reply->find("next_episode");
    if (next == reply->end() || next->is_null()) co_return std::nullopt;
    auto season = uint64_member(*next, "season");
    auto number = uint64_member(*next, "number");
    if (!season || !number) co_return std::nullopt;
    series.year = fmt::format("Next: S{} \u00b7 E{}", *season, *number);
    co_return series;
}

Task<ServiceOutcome<CatalogPage>> TraktService::up_next(IdentityState identity) {
    // Only the most recently watched series are kept while the list is read, the latest first (of
    // two watched at the same time, the one listed first).
    std::string path = "/sync/watched/shows?extended=noseasons";
    using Watched = std::pair<std::string, nlohmann::json>; // when, and the list's element
    std::vector<Watched> order;
    ElementSink keep_latest = [&order](nlohmann::json& element) {
        std::string when = last_watched(element);
        const auto at = std::ranges::upper_bound(order, when, std::greater<>(), &Watched::first);
        if (order.size() >= kUpNextSeries && at == order.end()) return;
        order.emplace(at, std::move(when), std::move(element));
        if (order.size() > kUpNextSeries) order.pop_back();
    };
    auto read = co_await get_each(identity, std::move(path), kWatchedSeriesReply, std::move(keep_latest));
    if (!read) co_return std::move(read.error());

    // The series' progress requests are independent: they go out at once, answers in order.
    std::vector<Task<std::optional<MediaRef>>> asks;
    for (const auto& [when, value] : order) {
        const nlohmann::json* element = &value;
        if (!element->is_object()) continue;
        auto show = element->find("show");
        if (show == element->end() || !show->is_object()) continue;
        auto ids = show->find("ids");
        auto trakt_id = ids != show->end() ? uint64_member(*ids, "trakt") : std::nullopt;
        auto series = trakt_title_ref(*show, MediaKind::Series, endpoints_.poster_base);
        if (!trakt_id || !series) continue;
        asks.push_back(next_episode_of(identity, *trakt_id, std::move(*series)));
    }
    auto answers = co_await gather(std::move(asks));
    CatalogPage page;
    for (auto& answer : answers)
        if (answer) page.items.push_back(std::move(*answer));
    if (page.items.empty()) co_return ServiceOutcome<CatalogPage>::empty();
    co_return page;
}

Task<ServiceOutcome<CatalogPage>> TraktService::resolve(IdentityState, CollectionSource source, std::uint32_t skip) {
    auto found = source.fields.find("traktListId");
    if (found == source.fields.end() || found->second.empty() ||
        !std::ranges::all_of(found->second, [](char c) { return c >= '0' && c <= '9'; }))
        co_return ServiceOutcome<CatalogPage>::empty();
    auto path = fmt::format("/lists/{}/items/movie,show?page={}&limit={}", found->second, skip / kPageSize + 1, kPageSize);
    std::optional<IdentityState> nobody;
    auto reply = co_await get_list(std::move(nobody), std::move(path));
    if (!reply) co_return std::move(reply.error());
    CatalogPage page;
    for (const auto& element : *reply)
        if (auto title = trakt_title_ref(item_of(element, "movie"), MediaKind::Movie, endpoints_.poster_base))
            page.items.push_back(std::move(*title));
    for (const auto& element : *reply)
        if (auto title = trakt_title_ref(item_of(element, "show"), MediaKind::Series, endpoints_.poster_base))
            page.items.push_back(std::move(*title));
    if (page.items.empty()) co_return ServiceOutcome<CatalogPage>::empty();
    page.has_more = reply->size() >= kPageSize;
    co_return page;
}

} // namespace nortavine::trakt
