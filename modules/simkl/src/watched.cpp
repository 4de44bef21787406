// What the simkl module does with a linked account: one watched report per title and scope once
// 90 % of it has played or it reached its end, and CatalogSourceSimkl@1's three list rows.
#include "simkl_service.hpp"

#include <nlohmann/json.hpp>

#include "nortavine/log/log.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <limits>
#include <variant>

namespace nortavine::simkl {

namespace {

constexpr log::Logger kLog("simkl");

// Compared with position divided by duration: 2,760 of 3,000 seconds is 0.92 and counts as
// watched, 2,640 seconds is 0.88 and does not.
constexpr double kWatchedShare = 0.9;

// One list of Simkl's. `kind` and `status` go into the row's key and from there into the request
// path, so they must be spelled as Simkl expects; the labels are only shown to the user.
struct Row {
    std::string_view kind;
    std::string_view status;
    std::string_view status_label;
    std::string_view kind_label;
    MediaKind media;
};

// The order here is the order in which simkl_rows lists them.
constexpr std::array<Row, 3> kRows{{
    {"movies", "plantowatch", "Plan to watch", "Movies", MediaKind::Movie},
    {"shows", "plantowatch", "Plan to watch", "Series", MediaKind::Series},
    {"shows", "watching", "Watching", "Series", MediaKind::Series},
}};

// Whole seconds and the rest are converted separately, which keeps the fraction exact for long
// spans: 1,500,000,000 ns becomes 1 + 0.5 = 1.5.
double seconds_of(std::chrono::nanoseconds span) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
    const auto nanos = (span - whole).count();
    return static_cast<double>(whole.count()) + static_cast<double>(nanos) / 1e9;
}

// Whether a progress event says that enough of the title has played.
bool far_enough(const PlaybackProgress& progress) {
    // Without a known length no share can be worked out, and a length of zero would divide by
    // zero. Such a title can still count through its finished event.
    if (!progress.duration || progress.duration->count() == 0) return false;
    const double ratio = seconds_of(progress.position) / seconds_of(*progress.duration);
    return ratio >= kWatchedShare; // false for a ratio that is not a number
}

// Points into the event it was made from and owns nothing, so it must not outlive that event.
struct Watched {
    const IdentityState* identity;
    const MediaRef* title;
    const std::optional<EpisodeRef>* episode;
};

// The scope, title and episode of an event that counts as watched; none for any other event.
std::optional<Watched> watched_event(const HostEvent& event) {
    if (const auto* progress = std::get_if<PlaybackProgress>(&event)) {
        if (!far_enough(*progress)) return std::nullopt;
        return Watched{&progress->identity, &progress->title, &progress->episode};
    }
    // A finished event counts without a look at the position or the length.
    if (const auto* finished = std::get_if<PlaybackFinished>(&event))
        return Watched{&finished->identity, &finished->title, &finished->episode};
    return std::nullopt;
}

} // namespace

std::string simkl_watched_key(const MediaId& title, const std::optional<EpisodeRef>& episode,
                              const IdentityState& identity) {
    // Season 1, episode 5 gives "s1e5", and a title without an episode gives "-". Episodes of one
    // series thus have separate keys and each gets its own report.
    const std::string where = episode ? fmt::format("s{}e{}", episode->season, episode->episode) : std::string("-");
    return fmt::format("{}|{}|{}", fmt_media_id(title), where, identity_cache_text(identity));
}

// Builds the report without any request or state. The episode alone decides the shape; the title's
// own kind is not looked at.
nlohmann::json simkl_watched_report(const MediaRef& title, const std::optional<EpisodeRef>& episode) {
    nlohmann::json body = nlohmann::json::object();
    if (episode) {
        nlohmann::json episode_entry = {{"number", episode->episode}};
        // Episodes sit inside their season and seasons inside their show, so season 1, episode 5
        // becomes one show with one season numbered 1 that holds one episode numbered 5.
        // json::array is written out because a brace list with a single element is not sure to
        // become an array.
        nlohmann::json season = {{"number", episode->season}, {"episodes", nlohmann::json::array({episode_entry})}};
        // The show is named by the episode's series id, not by title.id, which is used only for
        // movies.
        nlohmann::json show = {{"ids", {{"imdb", episode->series.value}}},
                               {"seasons", nlohmann::json::array({season})}};
        body["shows"] = nlohmann::json::array({show});
    } else {
        nlohmann::json movie = {{"ids", {{"imdb", title.id.value}}}};
        body["movies"] = nlohmann::json::array({movie});
    }
    return body;
}

void simkl_watched_hook(const Service& service, const HostEvent& event) {
    // Playback sends many events for one title: progress at 91 % and 92 % and then the finish all
    // pass this test. They share one key, so only the first of them leads to a report.
    const auto watched = watched_event(event);
    if (!watched) return;
    // These checks come before the key is remembered, so an event that can never be reported
    // leaves nothing behind. Nobody signed in has no token entry to report with.
    if (watched->identity->is_anonymous()) return;
    if (watched->title->id.kind != MediaIdKind::Imdb) return;
    // Simkl knows episodes by their series' IMDb id only.
    if (*watched->episode && (*watched->episode)->series.kind != MediaIdKind::Imdb) return;
    // Remembered before anything is sent: a title is reported at most once per scope and run,
    // even when its report fails or cannot be sent.
    if (!service->remember_marked(simkl_watched_key(watched->title->id, *watched->episode, *watched->identity))) return;
    auto held = service->weak_from_this().lock();
    if (!held) return;
    // The task takes its arguments by value. The copies are needed, as the event belongs to the
    // publisher and may be gone when the task runs.
    held->spawn(mark_simkl_watched(held, *watched->identity, *watched->title, *watched->episode));
}

// Sends one report in the background. The keys are loaded here and not in the hook, because
// reading them waits for the credential store and the hook must not hold up the publisher.
Task<void> mark_simkl_watched(Service service, IdentityState identity, MediaRef title, std::optional<EpisodeRef> episode) {
    auto [client_id, token] = co_await load_simkl_keys(service, identity);
    if (!client_id || !token) co_return; // not set up or not connected
    nlohmann::json report = simkl_watched_report(title, episode);
    Headers headers = simkl_headers(*client_id, &*token);
    std::string path = "/sync/history";
    auto reply = co_await simkl_post(service, std::move(path), std::move(headers), std::move(report));
    // Nobody awaits this task, so the log is the only place where a failure shows. The report is
    // not tried again.
    if (!reply) kLog.error("marking watched failed: {}", reply.error().message);
}

Task<ServiceOutcome<std::vector<CatalogInfo>>> simkl_rows(Service service, IdentityState identity) {
    auto [client_id, token] = co_await load_simkl_keys(service, identity);
    // Without a connection there are no rows at all; this is an empty outcome, not an error.
    if (!client_id || !token) co_return ServiceOutcome<std::vector<CatalogInfo>>::empty();
    std::vector<CatalogInfo> rows;
    for (const Row& row : kRows) {
        CatalogInfo info;
        // The first row has the key "movies:plantowatch" and the name "Simkl Plan to watch
        // Movies". The key comes back in the page request, where simkl_row_items splits it at the
        // colon, so both places must keep the same form.
        info.key = fmt::format("{}:{}", row.kind, row.status);
        info.name = fmt::format("Simkl {} {}", row.status_label, row.kind_label);
        info.kind = row.media;
        rows.push_back(std::move(info));
    }
    co_return rows;
}

// Turns a row's key back into a Simkl list and fetches it whole. Elements that cannot be used are
// left out one by one and don't fail the page.
Task<ServiceOutcome<CatalogPage>> simkl_row_items(Service service, IdentityState identity, CatalogPageRequest request) {
    // Every item of a row comes with its first page.
    if (request.skip != 0) co_return ServiceOutcome<CatalogPage>::empty();
    auto [client_id, token] = co_await load_simkl_keys(service, identity);
    if (!client_id || !token) co_return ServiceOutcome<CatalogPage>::empty();

    // Split at the first colon: "shows:watching" gives the kind "shows" and the status "watching".
    // The parts are not compared with kRows; a pair unknown to Simkl is left for Simkl to answer.
    const auto colon = request.key.find(':');
    if (colon == std::string::npos) co_return make_request_error("Unknown Simkl catalog.");
    const std::string kind = request.key.substr(0, colon);
    const std::string status = request.key.substr(colon + 1);
    // Any kind other than "movies" is read as shows, both here and in simkl_item_to_media.
    const bool movies = kind == "movies";

    std::string path = "/sync/all-items/" + percent_encode(kind) + "/" + percent_encode(status);
    Headers headers = simkl_headers(*client_id, &*token);
    // Asks for the larger Titles bounds, as a long list would not fit those of an answer, which
    // are the default.
    auto reply = co_await simkl_get(service, std::move(path), std::move(headers), SimklReply::Titles);
    if (!reply) co_return std::move(reply.error());

    CatalogPage page;
    // A reply of another shape, such as null, is taken as an empty list and not as a failure.
    if (reply->is_object()) {
        auto list = reply->find(movies ? "movies" : "shows");
        if (list != reply->end() && list->is_array())
            for (const auto& element : *list)
                if (auto item = simkl_item_to_media(element, movies, service->endpoints().poster_base))
                    page.items.push_back(std::move(*item));
    }
    if (page.items.empty()) co_return ServiceOutcome<CatalogPage>::empty();
    co_return page;
}

// Reads one list element, where the title's members sit in an inner "movie" or "show" object. Each
// level is checked for its presence and type before it is entered, since the data comes from
// outside.
std::optional<MediaRef> simkl_item_to_media(const nlohmann::json& element, bool movies, std::string_view poster_base) {
    if (!element.is_object()) return std::nullopt;
    auto inner = element.find(movies ? "movie" : "show");
    if (inner == element.end() || !inner->is_object()) return std::nullopt;
    auto ids = inner->find("ids");
    if (ids == inner->end() || !ids->is_object()) return std::nullopt;
    auto imdb = ids->find("imdb");
    if (imdb == ids->end() || !imdb->is_string()) return std::nullopt;
    // The id has to pass make_media_id, because it goes into the poster address below and names
    // the title in later reports.
    auto id = make_media_id(MediaIdKind::Imdb, imdb->get<std::string>());
    if (!id) return std::nullopt;
    auto title = inner->find("title");
    if (title == inner->end() || !title->is_string()) return std::nullopt;

    MediaRef ref;
    ref.id = std::move(*id);
    ref.title = title->get<std::string>();
    auto year = inner->find("year");
    // The year is optional: when it is missing, a string or a fraction, the title is kept without
    // one. A number such as 1999 is stored as the text "1999", and one beyond the int64 range is
    // dropped.
    if (year != inner->end()) {
        if (year->is_number_unsigned()) {
            const auto value = year->get<std::uint64_t>();
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                ref.year = std::to_string(value);
        } else if (year->is_number_integer()) {
            ref.year = std::to_string(year->get<std::int64_t>());
        }
    }
    // Made from the checked id, so ref.id must be set before this. The id tt0111161 gives
    // "/poster/small/tt0111161/img" after the poster base; whether such an image exists is not
    // looked up.
    ref.poster = fmt::format("{}/poster/small/{}/img", poster_base, ref.id.value);
    ref.kind = movies ? MediaKind::Movie : MediaKind::Series;
    return ref;
}

} // namespace nortavine::simkl
