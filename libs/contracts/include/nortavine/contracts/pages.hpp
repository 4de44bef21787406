// Page services answer with PageContent: a title, regions in display order and a subtitle.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nortavine {

struct PageRequest {
    IdentityState identity;
    std::optional<std::string> query;              // the search field's text
    std::map<std::string, std::string> filters;     // chosen value per filter group; "" selects the first option
    std::uint32_t page = 0;                         // how many pages beyond the first to load
};

struct ItemAction {
    std::string id;
    std::string label;
    friend bool operator==(const ItemAction&, const ItemAction&) = default;
};

// One card of a row or grid.
struct PageItem {
    MediaRef title;
    std::vector<ItemAction> actions;                                  // the card's own menu entries
    std::optional<std::string> subtitle;
    std::optional<std::pair<std::string, std::string>> marker;        // a text, then the marker text
    std::optional<std::string> wide_image;                            // landscape image address
    std::optional<std::string> badge;
    std::optional<float> progress;                                    // 0 to 1
    std::optional<std::string> page_action;                           // action id run when the card is activated
    std::uint32_t ordinal = 0;
    friend bool operator==(const PageItem&, const PageItem&) = default;
};

struct FilterOption {
    std::string value; // sent back
    std::string label; // shown
    friend bool operator==(const FilterOption&, const FilterOption&) = default;
};

struct FilterGroup {
    std::string key;
    std::string label;
    std::vector<FilterOption> options;
    std::string selected;
    friend bool operator==(const FilterGroup&, const FilterGroup&) = default;
};

struct NavigationEntry {
    std::string label;
    std::string target;
    std::optional<std::string> image;
    friend bool operator==(const NavigationEntry&, const NavigationEntry&) = default;
};

struct NavigationRegion {
    std::vector<NavigationEntry> entries;
    friend bool operator==(const NavigationRegion&, const NavigationRegion&) = default;
};

struct HeroRegion {
    MediaRef title;
    std::optional<std::string> image;       // wide backdrop address
    std::optional<std::string> logo;
    std::optional<std::string> subtitle;
    std::optional<std::string> description;
    std::vector<std::string> badges;
    std::vector<ItemAction> actions;
    std::optional<std::string> trailer;  // address of the trailer the banner plays
    std::optional<TitleRating> rating;   // the IMDb rating from a ratings provider
    friend bool operator==(const HeroRegion&, const HeroRegion&) = default;
};

struct RowRegion {
    std::string title;
    std::vector<PageItem> items;
    std::string row_id;
    bool wide = false;
    friend bool operator==(const RowRegion&, const RowRegion&) = default;
};

// A grid of titles; has_more says a larger page number brings more.
struct TitlesRegion {
    std::vector<PageItem> items;
    std::optional<std::string> title;
    bool has_more = false;
    friend bool operator==(const TitlesRegion&, const TitlesRegion&) = default;
};

struct FiltersRegion {
    std::vector<FilterGroup> groups;
    friend bool operator==(const FiltersRegion&, const FiltersRegion&) = default;
};

struct SettingsEntry {
    std::string id;
    std::string label;
    std::string value;
    std::optional<std::string> image;
    friend bool operator==(const SettingsEntry&, const SettingsEntry&) = default;
};

struct SettingsGroupRegion {
    std::string title;
    std::vector<SettingsEntry> entries;
    friend bool operator==(const SettingsGroupRegion&, const SettingsGroupRegion&) = default;
};

struct SearchRegion {
    std::string query;
    std::vector<std::string> recent;
    std::vector<std::string> suggestions;
    friend bool operator==(const SearchRegion&, const SearchRegion&) = default;
};

struct MessageRegion {
    std::string title;
    std::string text;
    // Where the notice leads, as a navigation entry's target names a page ("settings?section=services":
    // Settings on its Services section; "settings?section=services&card=ConnectionIptv@1": there,
    // on the card of that connection service): choosing the notice opens it. None: choosing it
    // shows the page again (a connection that is back loads it).
    std::optional<std::string> target;
    friend bool operator==(const MessageRegion&, const MessageRegion&) = default;
};

// One thing shown on a calendar day: a new episode of a saved series, or a game.
struct CalendarItem {
    std::string id;                     // the series' media id text, or the game's id
    std::string title;
    std::string subtitle;
    std::optional<std::string> image;   // poster or badge address
    std::optional<std::string> detail;  // overview, or venue and broadcasters
    std::optional<MediaRef> media;      // the title an entry opens; none for a game
    std::optional<EpisodeRef> episode;  // the episode a new-episode entry announces
    friend bool operator==(const CalendarItem&, const CalendarItem&) = default;
};

struct CalendarDay {
    std::string label;                  // "Thursday 1 January"
    std::vector<CalendarItem> items;
    std::uint32_t day_of_month = 0;     // 1 for the first day of the month
    bool today = false;
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// One month: its days in order, with the `month` page values of the months around it.
struct CalendarRegion {
    std::string title;                  // "January 2026"
    std::string previous;               // "2025-12"
    std::string next;                   // "2026-02"
    std::vector<CalendarDay> days;
    std::size_t focus_day = 0;          // index into days
    std::uint32_t first_weekday = 0;    // of the first day; Monday = 0 to Sunday = 6
    friend bool operator==(const CalendarRegion&, const CalendarRegion&) = default;
};

struct GuideProgramme {
    std::string title;
    std::uint64_t start_unix = 0;
    std::uint64_t stop_unix = 0;
    std::optional<std::string> description;
    bool catchup = false;                   // the provider can replay it: `replay` is set
    std::optional<std::string> category;
    std::optional<MediaRef> replay;         // the past programme to play from catch-up
    friend bool operator==(const GuideProgramme&, const GuideProgramme&) = default;
};

struct GuideChannel {
    MediaRef channel;
    std::optional<std::string> logo;
    std::vector<GuideProgramme> programmes;
    bool favourite = false;
    std::optional<std::uint32_t> number;    // the channel number, when the provider gives one
    std::uint32_t catch_up_days = 0;        // how far back the provider replays; 0 for none
    friend bool operator==(const GuideChannel&, const GuideChannel&) = default;
};

// One entry of the guide's category column.
struct GuideCategory {
    std::string id;    // sent back as the page parameter "group"
    std::string label;
    std::uint32_t count = 0;
    friend bool operator==(const GuideCategory&, const GuideCategory&) = default;
};

struct GuideRegion {
    std::vector<GuideChannel> channels;
    std::uint64_t window_start_unix = 0;
    std::uint64_t window_end_unix = 0;
    std::vector<GuideCategory> categories;
    std::string selected;                 // the id of the category shown; "" for all channels
    std::string query;                    // the channel search as received
    std::optional<std::string> earlier;   // the page parameter "time" of the window before
    std::optional<std::string> later;     // the page parameter "time" of the window after
    std::optional<std::string> message;   // why the guide shows no channels or no programmes
    std::uint64_t now_unix = 0;           // when the page was built
    bool more = false;                    // more channels follow on a larger page number
    friend bool operator==(const GuideRegion&, const GuideRegion&) = default;
};

// The order of the alternatives is the order of the region kinds.
using PageRegion = std::variant<NavigationRegion, HeroRegion, RowRegion, TitlesRegion, FiltersRegion,
                                SettingsGroupRegion, SearchRegion, MessageRegion, CalendarRegion, GuideRegion>;

// The kind text the UI sees for a region: "navigation", "hero", "row", "grid", ...
std::string_view page_region_kind(const PageRegion& region);

struct PageContent {
    std::string title;
    std::vector<PageRegion> regions;
    std::optional<std::string> subtitle;
};

} // namespace nortavine
