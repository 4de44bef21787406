/*
 * Builds the Calendar page from a request: calendar_page settles the month, gathers entries from
 * either the saved series or the followed sports, and has month_region lay them out as one cell
 * per day. Both sources reduce to the same entry, a day number and a time for sorting plus the
 * item to show, so the layout doesn't know where an entry came from. When a source has nothing to
 * work with, such as no library or no followed teams, a notice takes the month's place. A series
 * or game that can't be read or dated is left out without failing the page.
 */
#include "application/page.hpp"

#include "application/settings.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <utility>

namespace nortavine::calendar {

namespace {

constexpr std::string_view kLibraryText = "The calendar follows the series saved in your library.";

MessageRegion notice(std::string title, std::string text) { return MessageRegion{std::move(title), std::move(text)}; }

FiltersRegion view_filter(const PageRequest& request) {
    FilterGroup view;
    view.key = "view";
    view.label = "Show";
    view.options = {FilterOption{"", "TV episodes"}, FilterOption{"sports", "Sports"}};
    // The request's value is handed back as it came, even when it matches neither option;
    // calendar_page treats whatever isn't "sports" as the TV view.
    if (auto chosen = request.filters.find("view"); chosen != request.filters.end()) view.selected = chosen->second;
    FiltersRegion filters;
    filters.groups.push_back(std::move(view));
    return filters;
}

PageContent page_of(const PageRequest& request, PageRegion region) {
    PageContent content;
    content.title = "Calendar";
    // The filter goes in ahead of the region on notice pages too, so the household can still
    // switch views when one of them has nothing to show.
    content.regions.emplace_back(view_filter(request));
    content.regions.push_back(std::move(region));
    content.subtitle = "New episodes and the games you follow";
    return content;
}

// One series' entries as a task of the set: whatever escapes it adds nothing.
Task<std::vector<CalendarEntry>> guarded_series_episodes(IdentityState identity, std::shared_ptr<CatalogService> catalog,
                                                         MediaRef series, DayWindow window) {
    // An exception leaving one task could cost the page the episodes of the other series. The
    // parameters are values so that they live in the coroutine's own frame while it is suspended.
    try {
        co_return co_await series_episodes(std::move(identity), std::move(catalog), std::move(series), window);
    } catch (...) {
    }
    co_return std::vector<CalendarEntry>{};
}

// The entries of the TV view, or the notice that takes the month's place.
struct EpisodesView {
    std::vector<CalendarEntry> entries;
    std::optional<MessageRegion> notice;    // instead of the month
    std::optional<MessageRegion> left_out;  // below the month: saved series not asked
};

// The checks run from cheapest to dearest: both services must be present before the library is
// read, and the library must give at least one series before the catalog is asked. The first check
// that fails sets `notice` and ends the work.
Task<EpisodesView> episodes_view(State state, IdentityState identity, DayWindow window) {
    EpisodesView view;
    auto library = require_service(*state->capabilities, capability_library());
    if (!library) {
        view.notice = notice("Library isn't installed", std::string(kLibraryText));
        co_return view;
    }
    auto catalog = require_service(*state->capabilities, capability_catalog());
    if (!catalog) {
        view.notice = notice("No catalog available", "Episode dates come from your catalog add-ons. Install one in Settings.");
        co_return view;
    }
    std::shared_ptr<LibraryService> saved_titles = std::move(*library);
    std::shared_ptr<CatalogService> metadata = std::move(*catalog);
    auto saved = co_await saved_titles->list_saved(identity);
    if (saved.is_signed_out()) {
        view.notice = notice("Sign in to see your calendar", std::string(kLibraryText));
        co_return view;
    }
    if (saved.is_failed() || saved.is_missing()) {
        view.notice = notice("Couldn't read your library", "Try again in a moment.");
        co_return view;
    }
    std::vector<MediaRef> series;
    // The value is read only when ready. A result that is neither ready nor caught above leaves
    // the list empty and gets the same notice as a library without series.
    if (saved.is_ready())
        for (MediaRef& title : saved.value())
            if (title.kind == MediaKind::Series) series.push_back(std::move(title));
    if (series.empty()) {
        view.notice = notice("No series in your library",
                             "Save a series to your library and its new episodes will show up here.");
        co_return view;
    }
    // The most recently saved series are asked; the household hears of the others.
    if (series.size() > kMostSeries) {
        view.left_out = notice("Some series aren't shown",
                               "The calendar follows the " + std::to_string(kMostSeries) +
                                   " series you saved most recently; " + std::to_string(series.size() - kMostSeries) +
                                   " more in your library aren't shown.");
        // resize keeps the front of the list, so this relies on list_saved putting the newest
        // titles first. The notice above must be built before it, while the full count is still
        // known: five over the limit reads "5 more".
        series.resize(kMostSeries);
    }
    std::vector<Task<std::vector<CalendarEntry>>> asks;
    asks.reserve(series.size());
    // Each task gets its own copy of the identity and a share of the catalog, but takes the series
    // by move, so `series` holds only moved-from titles afterwards.
    for (MediaRef& title : series) asks.push_back(guarded_series_episodes(identity, metadata, std::move(title), window));
    std::vector<std::vector<CalendarEntry>> found = co_await gather(std::move(asks));
    // The order in which series arrive here doesn't matter much, because month_region sorts all
    // entries together.
    for (auto& entries : found) std::move(entries.begin(), entries.end(), std::back_inserter(view.entries));
    co_return view;
}

Task<std::vector<CalendarEntry>> sports_entries(State state, FollowedSports followed, std::optional<std::string> key,
                                                DayWindow window) {
    // Games are asked for by instant, not by day, since their starts are points in time. The
    // window's ends come from the same local zone game_entry uses for the day, so a late game on
    // the 31st isn't lost because UTC has already reached the next month.
    const InstantWindow instants = local_instants(window);
    std::vector<SportsGame> games = co_await sports_schedule(state->endpoints, state->caches, std::move(key),
                                                             instants.start, instants.end, std::move(followed));
    std::vector<CalendarEntry> entries;
    for (const SportsGame& game : games)
        if (auto entry = game_entry(game)) entries.push_back(std::move(*entry));
    co_return entries;
}

} // namespace

std::optional<CalendarEntry> episode_entry(const EpisodeInfo& video, DayWindow window, const MediaRef& series) {
    if (!video.released) return std::nullopt;
    const auto day = parse_release_day(*video.released);
    // The end is exclusive: an episode dated 1 April is no part of March. The date is taken as
    // written, without a zone, so unlike a game it shows on the same day everywhere.
    if (!day || *day < window.first || *day >= window.end) return std::nullopt;
    CalendarEntry entry;
    entry.day = *day;
    // The id is the series', so two episodes of one series share it; `episode` below is what tells
    // them apart.
    entry.item.id = fmt_media_id(series.id);
    entry.item.title = series.title;
    entry.item.subtitle = "S" + std::to_string(video.season) + " \u00b7 E" + std::to_string(video.episode);
    if (!video.name.empty()) entry.item.subtitle += " \u00b7 " + video.name;
    entry.item.image = series.poster;
    // An overview of nothing but white space leaves the detail unset; any other is kept untrimmed.
    if (video.overview && !trim_unicode_white_space(*video.overview).empty()) entry.item.detail = video.overview;
    entry.item.media = series;
    entry.item.episode = EpisodeRef{series.id, video.season, video.episode};
    return entry;
}

std::optional<CalendarEntry> game_entry(const SportsGame& game) {
    auto local = game_time_text(game.start);
    if (!local) return std::nullopt;
    CalendarEntry entry;
    entry.day = local->day;
    // The raw instant is kept for sorting within the day, while the text in the subtitle is only
    // for display.
    entry.time = game.start;
    entry.item.id = game.id;
    entry.item.title = game.away + " @ " + game.home;
    entry.item.subtitle = game.league + " \u00b7 " + local->text;
    entry.item.image = game.image;
    std::vector<std::string> parts;
    if (game.venue) parts.push_back(*game.venue);
    if (!game.broadcasts.empty()) {
        std::string networks = "TV: ";
        for (std::size_t i = 0; i < game.broadcasts.size(); ++i) networks += (i ? ", " : "") + game.broadcasts[i];
        parts.push_back(std::move(networks));
    }
    if (!parts.empty()) {
        std::string detail = parts[0];
        for (std::size_t i = 1; i < parts.size(); ++i) detail += " \u00b7 " + parts[i];
        entry.item.detail = std::move(detail);
    }
    return entry;
}

Task<std::vector<CalendarEntry>> series_episodes(IdentityState identity, std::shared_ptr<CatalogService> catalog,
                                                 MediaRef series, DayWindow window) {
    // The id is copied out because the call consumes it, while `series` is still needed for the
    // title, poster and reference of each entry.
    MediaId id = series.id;
    auto meta = co_await catalog->fetch_addon_meta(std::move(identity), std::move(id), MediaKind::Series);
    std::vector<CalendarEntry> entries;
    // A failed or missing answer looks the same to the caller as a series with no episodes this
    // month.
    if (!meta.is_ready()) co_return entries;
    for (const EpisodeInfo& video : meta.value().episodes)
        if (auto entry = episode_entry(video, window, series)) entries.push_back(std::move(*entry));
    co_return entries;
}

CalendarRegion month_region(YearMonth month, std::vector<CalendarEntry> entries, std::int64_t today) {
    // The day must be the first key, since the walk below relies on it. Time, title and subtitle
    // then fix the order within a day, so the page doesn't depend on which source answered first.
    std::stable_sort(entries.begin(), entries.end(), [](const CalendarEntry& a, const CalendarEntry& b) {
        if (a.day != b.day) return a.day < b.day;
        if (a.time != b.time) return a.time < b.time;
        if (a.item.title != b.item.title) return a.item.title < b.item.title;
        return a.item.subtitle < b.item.subtitle;
    });
    const std::int64_t first = days_from_civil(month.year, month.month, 1);
    const YearMonth following = next_month(month);
    const std::int64_t end = days_from_civil(following.year, following.month, 1);

    CalendarRegion region;
    region.title = month_title(month);
    region.previous = month_value(previous_month(month));
    region.next = month_value(following);
    region.first_weekday = first_weekday(first);
    // One cursor serves the whole month, as cells and entries both run in day order. Entries
    // before the 1st are skipped, and those past the last day are never reached. Items are moved
    // out, so an entry can fill only one cell.
    std::size_t at = 0;
    std::optional<std::size_t> today_index;
    std::optional<std::size_t> busy_index;
    for (std::int64_t day = first; day < end; ++day) {
        CalendarDay cell;
        cell.label = day_label(day);
        cell.day_of_month = static_cast<std::uint32_t>(day - first + 1);
        cell.today = day == today;
        while (at < entries.size() && entries[at].day < day) ++at;
        while (at < entries.size() && entries[at].day == day) cell.items.push_back(std::move(entries[at++].item));
        const std::size_t index = region.days.size();
        if (cell.today && !today_index) today_index = index;
        if (!cell.items.empty() && !busy_index) busy_index = index;
        region.days.push_back(std::move(cell));
    }
    // Focus goes to today when it lies in this month, else to the first day with an item, else to
    // the 1st. With items on the 5th and 9th of another month, the index is 4.
    region.focus_day = today_index.value_or(busy_index.value_or(0));
    return region;
}

Task<PageContent> calendar_page(State state, PageRequest request) {
    // Read once, so that the default month and the cell marked as today agree even if midnight
    // passes while the entries are loading.
    const std::int64_t today = local_today();
    std::optional<std::string> month_text;
    if (auto chosen = request.filters.find("month"); chosen != request.filters.end()) month_text = chosen->second;
    const YearMonth month = chosen_month(month_text, today);
    const DayWindow window = month_days(month);

    const auto view = request.filters.find("view");
    const bool sports = view != request.filters.end() && view->second == "sports";
    std::vector<CalendarEntry> entries;
    std::optional<MessageRegion> left_out;
    if (sports) {
        // The followed list and the key live in different stores and are read at once.
        auto [text, key] = co_await gather_all(load_followed_sports(state, request.identity),
                                               load_sportsdb_key(state, request.identity));
        FollowedSports followed = parse_followed_sports(text);
        // Text that yields no team or league ends here as well, before any schedule is asked for.
        if (followed.empty())
            co_return page_of(request, notice("Choose the sports you follow",
                                              "Add teams and leagues in Settings, under Calendar, e.g. \"NHL, NFL, "
                                              "Soo Greyhounds\"."));
        entries = co_await sports_entries(state, std::move(followed), std::move(key), window);
    } else {
        EpisodesView episodes = co_await episodes_view(state, request.identity, window);
        if (episodes.notice) co_return page_of(request, std::move(*episodes.notice));
        entries = std::move(episodes.entries);
        left_out = std::move(episodes.left_out);
    }
    PageContent content = page_of(request, month_region(month, std::move(entries), today));
    // Added last so that it stands below the month; only the TV view sets it.
    if (left_out) content.regions.emplace_back(std::move(*left_out));
    co_return content;
}

} // namespace nortavine::calendar
