// The records the screens show, without Qt: a page's regions with their cards, filters, tabs,
// settings rows, calendar days and guide rows, the hero item, the details record with its
// episode rows, and the source rows. The Qt models (src/page_models.hpp) expose each field as a
// role of the same name in camelCase.
//
// Pictures: a record never carries a picture's address where QML can see it. Each picture field
// (`image`, `poster`, `backdrop`, ...) holds the url QML shows (`image://artwork/<key>`), empty
// until the picture has landed, and beside it a `*_source` field with the address to load, which
// the models keep for the artwork loader and never expose as a role.
#pragma once

#include "focus/core/routes.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop {

// One title card of a row or grid (also a related title of the details view).
struct TitleCardData {
    std::string marker;   // the star sign marks a favourite
    std::string badge;
    std::string subtitle;
    std::string title;
    std::string image;        // picture url; empty until it lands
    std::string image_source; // address to load (never shown to QML)
    float progress = 0;       // 0 to 1
    bool non_title = false;   // a channel or trailer: no library or watched entries
    bool has_menu = false;
    bool has_image = false;   // set together with `image`
    friend bool operator==(const TitleCardData&, const TitleCardData&) = default;
};

// The hero banner's record (a "hero" region's `hero`, and the previewed card's item).
struct HeroItemData {
    std::string overview;
    std::string imdb_rating;
    std::string meta;
    std::string title;
    std::string backdrop;
    std::string logo;
    std::string backdrop_source;
    std::string logo_source;
    bool backdrop_loaded = false;
    bool logo_loaded = false;
    bool no_backdrop = false; // transparent banner: video plays behind it
    friend bool operator==(const HeroItemData&, const HeroItemData&) = default;
};

// One entry of a navigation strip.
struct NavigationTabData {
    std::string label;
    std::string target; // the page id the entry opens
    std::string image;
    std::string image_source;
    bool has_image = false;
    friend bool operator==(const NavigationTabData&, const NavigationTabData&) = default;
};

struct OptionData {
    std::string id;    // the value sent back
    std::string label; // shown
    friend bool operator==(const OptionData&, const OptionData&) = default;
};

// One filter of a filters region (a group of options).
struct OptionGroupData {
    std::string id; // the filter key
    std::string label;
    std::string selected_id;
    int selected_index = 0; // first option whose id is `selected_id`, else 0
    std::vector<OptionData> options;
    friend bool operator==(const OptionGroupData&, const OptionGroupData&) = default;
};

struct SettingsOptionData {
    std::string value;
    std::string label;
    friend bool operator==(const SettingsOptionData&, const SettingsOptionData&) = default;
};

// One entry of a settings-group region.
struct SettingsItemData {
    std::string id;
    std::string label;
    std::string value;
    std::string description;
    std::string image;
    std::string image_source;
    bool has_image = false;
    std::vector<SettingsOptionData> options;
    friend bool operator==(const SettingsItemData&, const SettingsItemData&) = default;
};

// One mark of a calendar day cell: a run of neighbouring entries of the same group.
struct CalendarMarkData {
    std::string poster;
    std::string poster_source;
    std::string title;
    int count = 0;
    bool has_poster = false;
    friend bool operator==(const CalendarMarkData&, const CalendarMarkData&) = default;
};

struct CalendarDayData {
    std::string label;
    std::vector<CalendarMarkData> marks;
    int entry_count = 0;
    int game_count = 0; // of the entries, the games (the rest are episodes)
    int day = 0;        // day of the month
    bool today = false;
    friend bool operator==(const CalendarDayData&, const CalendarDayData&) = default;
};

// One entry row of the calendar's day panel.
struct CalendarEntryData {
    std::string poster;
    std::string poster_source;
    std::string title;
    std::string meta;
    std::string description;
    bool has_poster = false;
    friend bool operator==(const CalendarEntryData&, const CalendarEntryData&) = default;
};

struct GuideCategoryData {
    std::string id;
    std::string label;
    int count = 0;
    friend bool operator==(const GuideCategoryData&, const GuideCategoryData&) = default;
};

// One programme cell of a guide channel row; the provider's texts are cut to the lengths the screens
// show (`shown_text`). No absolute times and no ids: the screen reports a cell
// by its channel index and its index in the row.
struct GuideProgrammeData {
    std::string title;
    std::string time_text;     // "20:00 – 21:00", "Tue 20:00 – 21:00", or the placeholder's text
    std::string category;
    std::string description;
    float progress = 0;        // the part aired, 0 to 1, while on air; else 0
    float offset_minutes = 0;  // from the window start to the visible part's start; never negative
    float length_minutes = 0;  // of the programme inside the window; 0 when none of it is inside
    bool has_catch_up = false; // the entry can be replayed from its start
    bool on_air = false;       // start <= now < stop
    bool finished = false;     // stop <= now
    friend bool operator==(const GuideProgrammeData&, const GuideProgrammeData&) = default;
};

struct GuideChannelData {
    std::vector<GuideProgrammeData> programmes; // in the guide's order; one placeholder when none
    std::string number; // decimal, "" when none
    std::string name;
    std::string logo;
    std::string logo_source;
    bool has_catch_up = false;
    bool favourite = false;
    bool row_flag = false; // set with the logo
    friend bool operator==(const GuideChannelData&, const GuideChannelData&) = default;
};

// One region of the page shown. `kind` is one of "navigation", "hero", "row", "grid",
// "filters", "settings-group", "search", "notice", "calendar", "guide"; which fields a kind fills
// is listed in docs/ui-contract.md.
struct PageRegionData {
    std::string kind;
    std::string title;
    std::string description;
    std::string footnote;
    std::string region_id;
    std::string query;
    std::string selected_category;
    std::string search_text;
    std::string earlier_action;
    std::string later_action;
    std::string empty_message;
    std::string previous_month;
    std::string next_month;
    std::string icon;
    std::string target; // a notice's: the page it leads to (a navigation entry's target)
    std::vector<CalendarDayData> days;
    std::vector<CalendarEntryData> entries;
    std::vector<TitleCardData> cards;
    std::vector<OptionGroupData> filter_rows;
    std::vector<GuideCategoryData> categories;
    std::vector<GuideChannelData> channels;
    std::vector<NavigationTabData> tabs;
    std::vector<SettingsItemData> settings_entries;
    std::vector<std::string> time_labels;
    std::vector<std::string> recent_searches;
    std::vector<std::string> suggestions;
    HeroItemData hero;
    int leading_blanks = 0;
    int selected_day = 0;
    float now_offset_minutes = -1.0F;
    bool has_more = false;
    bool wide_cards = false;
    friend bool operator==(const PageRegionData&, const PageRegionData&) = default;
};

// ---- details view

struct EpisodeRowData {
    std::string rating;
    std::string label; // "E3"
    std::string overview;
    std::string released;
    std::string title;
    std::string subtitle;
    std::string still;
    std::string still_source;
    float progress = 0;
    bool has_still = false;
    bool selected = false;
    bool watched = false;
    friend bool operator==(const EpisodeRowData&, const EpisodeRowData&) = default;
};

// One chip of a series' seasons ("Season 1", "Specials").
struct SeasonChipData {
    std::string label;
    std::uint32_t number = 0;
    friend bool operator==(const SeasonChipData&, const SeasonChipData&) = default;
};

struct CastRowData {
    std::string name;
    std::string role;
    std::string photo;
    std::string photo_source;
    bool has_photo = false;
    friend bool operator==(const CastRowData&, const CastRowData&) = default;
};

struct TrailerRowData {
    std::string name;
    std::string address;
    friend bool operator==(const TrailerRowData&, const TrailerRowData&) = default;
};

struct DetailsPageData {
    std::vector<EpisodeRowData> episodes;
    std::vector<CastRowData> cast;
    std::vector<std::uint32_t> seasons; // season numbers, specials (0) last
    std::vector<TitleCardData> related;
    std::vector<TrailerRowData> trailers;
    std::string cast_text;
    std::string overview;
    std::string genres_text;
    std::string imdb_rating;
    std::string meta;
    std::string play_label;
    std::string library_word; // "saved", "not-saved", "signed-out", "unavailable"
    std::string title;
    std::string poster;
    std::string backdrop;
    std::string logo;
    std::string poster_source;
    std::string backdrop_source;
    std::string logo_source;
    int selected_season = 0;
    bool poster_loaded = false;
    bool backdrop_loaded = false;
    bool logo_loaded = false;
    bool is_series = false;
    friend bool operator==(const DetailsPageData&, const DetailsPageData&) = default;
};

// ---- source picker

struct SourceRowData {
    std::string description;
    std::string summary;
    std::string name;
    std::string gear_text;
    std::string resolution; // "4K", "1080p", "720p", "SD" or ""
    std::string size;
    std::string features;
    bool best_match = false;
    // The row has a "Download" button of its own while downloads are offered: every source but
    // a finished download, which is the download itself.
    bool downloadable = true;
    friend bool operator==(const SourceRowData&, const SourceRowData&) = default;
};

// ---- what the controller keeps beside the regions of the page shown

// Where a card leads when it is a link rather than a title: a page, optionally with one
// selection (a filter key and value) to apply there.
struct PageLink {
    std::string page_id;
    std::optional<std::pair<std::string, std::string>> selection;
    friend bool operator==(const PageLink&, const PageLink&) = default;
};

// A place in Settings a notice or a page's way on leads to: a section, and the control on its
// page the keys land on (`anchor`: a connection card's service key on Services, "unlock" for the
// settings lock on Account; "" for the page's first control).
struct SettingsPlace {
    std::string section;
    std::string anchor;
    friend bool operator==(const SettingsPlace&, const SettingsPlace&) = default;
};

// The card lists of a region whose cards change without a reload (a calendar's days), with the
// list shown now. A card may carry no title (a game). `entry_rows` holds each day's rows of the
// day panel, so that choosing another day refills the panel without a reload.
struct RowCards {
    std::vector<std::vector<std::optional<MediaRef>>> lists;
    std::vector<std::vector<std::optional<EpisodeRef>>> episodes; // the episode each entry announces
    std::vector<std::vector<CalendarEntryData>> entry_rows;
    std::size_t shown = 0;
    friend bool operator==(const RowCards&, const RowCards&) = default;
};

// A picture the page asks for once it is applied, in region and card order.
struct ArtworkRequest {
    std::size_t region = 0;
    std::optional<std::size_t> card; // none: the region's own picture (the hero backdrop)
    std::string address;
    bool wide = false; // a landscape picture (backdrops, wide cards)
    // The picture lands wherever the page shows its address (a calendar's day marks and the day
    // panel's rows share their posters), not in one card; `card` then only orders the requests.
    bool by_source = false;
    friend bool operator==(const ArtworkRequest&, const ArtworkRequest&) = default;
};

// A page's content turned into what the screens show and the tables the controller keeps to act
// on a card later: the one place these tables are built. Every table is indexed by region
// position ("row"). Once the page is shown its region records live in the page's model; the
// controller keeps the rest for as long as the page is shown.
struct ConvertedPage {
    std::string title;
    std::string subtitle;
    std::vector<PageRegionData> regions;
    std::vector<std::vector<MediaRef>> row_items;                       // [region][card] title; a hero's title
    std::vector<std::vector<std::optional<std::string>>> card_actions;  // [region][card] page action
    std::vector<std::vector<std::vector<ItemAction>>> card_menus;        // [region][card] own menu
    std::map<std::pair<std::size_t, std::size_t>, PageLink> card_links; // (region, entry) -> link
    std::map<std::size_t, RowCards> row_cards;                          // calendar regions
    // Items outside the card grid (hero and featured entries) by item id, with the route each
    // opens: item 0 is the page's first hero, which opens its title's details.
    std::map<std::uint64_t, Route> item_routes;
    std::vector<std::string> region_ids; // [region] a row's id, "" for the rest: what row menus name
    std::vector<ArtworkRequest> artwork;
    std::optional<std::size_t> guide_region; // index of the guide region, when there is one
};

} // namespace nortavine::desktop
