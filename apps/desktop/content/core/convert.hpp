// Service answers into the records the screens show: page items into title cards, a page's
// regions into region records (with the tables the controller keeps to act on a card), hero
// entries into hero items, streams into source rows with their quality badges, and a day's
// calendar entries into the marks of its day cell; the duration and season texts several
// screens share. (A title's details become the details record in the details page's own room.)
//
// Every function here is pure: it keeps no state, reads no service and never fails; an absent
// optional value becomes "", 0 or false.
#pragma once

#include "content/core/page_records.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/text/shown_text.hpp" // shown_text, kShownTitleLength, kShownOverviewLength

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// Separators of UI texts: between badges, and between the parts of a meta line.
inline constexpr std::string_view kBadgeSeparator = " \u00b7 ";
inline constexpr std::string_view kMetaSeparator = "  \u00b7  ";

// The parts with `separator` between them.
std::string join_texts(const std::vector<std::string>& parts, std::string_view separator);
// "Movie" for a movie, "Series" for anything else (a card's subtitle, a meta line's first part).
std::string kind_word(MediaKind kind);

// ---- cards and heroes

// A card of a row or grid. `wide` (a row of wide cards) loads the item's landscape picture when
// it has one, else its poster.
TitleCardData title_card_to_ui(const PageItem& item, bool wide = false);
// A title shown as a card with nothing of its own (the details view's related titles).
TitleCardData title_card_to_ui(const MediaRef& title);

HeroItemData hero_item_from_entry(const HeroRegion& entry);

// ---- regions

// The most cards one row or grid of a page is made with, on the UI thread: above what any page
// brings (Discover's grid of at most 21 catalogue pages, a household's library), and few enough to
// convert within a frame. A region that brings more shows its first ones, and a grid cut so has no
// "Load more".
inline constexpr std::size_t kRegionMaxCards = 10'000;

OptionGroupData filter_row_to_ui(const FilterGroup& group);
// One region record (a row's or grid's cards up to kRegionMaxCards). Calendar and guide regions go
// through their own builders below.
PageRegionData page_region_record(const PageRegion& region);
PageRegionData calendar_region_record(const CalendarRegion& region);
PageRegionData guide_region_record(const GuideRegion& region);

// The link a navigation entry's target names: "<page id>", or "<page id>?<key>=<value>" to set
// that filter there. An empty target or page id is no link.
std::optional<PageLink> page_link_from_target(std::string_view target);

// The place in Settings a link to "settings" names: "settings?section=<id>", with
// "&card=<service key>" when it leads to a connection card of that section. None for a link
// elsewhere or one that names no section.
std::optional<SettingsPlace> settings_place_of(const PageLink& link);

// A whole page: its region records in order, the tables the controller keeps for the cards,
// and the pictures to ask for.
ConvertedPage convert_page_content(const PageContent& content);

// The url of a picture the app already holds for `address` (`wide`: the landscape class), if any.
using HeldPictureLookup = std::function<std::optional<std::string>(const std::string& address, bool wide)>;

// Puts the pictures already held into the cards and the hero backdrops of a page about to be
// shown, each where its request names it (a picture shown wherever its address is, as the
// calendar's, is left to its request). A page opened again is then made with its pictures
// rather than with title placeholders dropped a moment later; the requests still go out, and
// those already answered change nothing.
void fill_held_pictures(std::vector<PageRegionData>& regions, std::span<const ArtworkRequest> requests,
                        const HeldPictureLookup& held);

// The page shown when a page service has nothing: titled with the page's name, one notice.
PageContent empty_page_content(std::string_view page_title);

// ---- calendar marks

struct EntryRun {
    std::size_t first = 0;
    std::size_t length = 0;
    friend bool operator==(const EntryRun&, const EntryRun&) = default;
};

// Runs of neighbouring equal keys: A, A, B, A gives (0, 2), (2, 1), (3, 1).
std::vector<EntryRun> group_entry_runs(std::span<const std::string> keys);
// The runs of a day's entries, grouped by title.
std::vector<EntryRun> group_entry_runs(const std::vector<CalendarItem>& entries);
CalendarMarkData day_mark_to_ui(const std::vector<CalendarItem>& entries, EntryRun run);
CalendarEntryData calendar_entry_to_ui(const CalendarItem& entry);
// The day a calendar region opens on: its focus day, limited to its days (0 without days).
std::size_t calendar_selected_day(const CalendarRegion& region);
// The day panel's rows of one day, in the day's order.
std::vector<CalendarEntryData> calendar_entry_rows(const CalendarDay& day);

// ---- details

// "m:ss" below an hour, "h:mm:ss" from an hour on: 59 -> "0:59", 3599 -> "59:59", 3600 -> "1:00:00".
std::string duration_label(std::int64_t seconds);
// The distinct season numbers in ascending order, specials (season 0) last.
std::vector<std::uint32_t> season_numbers(const std::vector<EpisodeInfo>& episodes);

// ---- sources

struct QualityBadges {
    std::string resolution; // "4K", "1080p", "720p", "SD" or ""
    std::string features;   // "Dolby Vision · HDR · Remux · Atmos · HEVC", the ones found
    friend bool operator==(const QualityBadges&, const QualityBadges&) = default;
};

QualityBadges quality_badges(std::string_view name, std::string_view description);
SourceRowData source_row_to_ui(std::string_view name, std::string_view description);
// The sources module hands an add-on's description on one line, its lines joined with " · ";
// this gives them back as lines (each " · " becomes a line feed), so that the row's detail is one
// line of it and its origin ends where its line ends.
std::string source_description_lines(std::string_view description);
// The row of a ranked stream: its description read as lines, `features` the badges followed by
// the stream's labels.
SourceRowData source_entry_to_ui(const SourceEntry& entry);

} // namespace nortavine::desktop
