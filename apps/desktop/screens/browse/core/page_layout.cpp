/*
 * Decides what a page shows and how big its parts are, from values passed in and without stored
 * state. page_slots turns the first two region kinds and the page flags into slot flags, while the
 * size functions share the card constants. grid_lines is the common base for cutting grids:
 * page_sections uses it to build the vertical list, load_more_row to number the row under a grid.
 * section_of then searches that finished list for a focus row. Callers must pass the same column
 * count throughout, or focus rows and list lines no longer match.
 */
#include "screens/browse/core/page_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nortavine::desktop {

// The facts about the regions are settled first, whatever the error flag says; the slots further
// down combine them with it.
PageSlots page_slots(const PageSlotInput& input) {
    // The count decides whether a region exists, so a kind string left in the input for an absent
    // region is ignored.
    const bool has_first = input.region_count >= 1;
    const bool has_second = input.region_count >= 2;
    const std::string_view first = has_first ? std::string_view(input.first_kind) : std::string_view();
    const std::string_view second = has_second ? std::string_view(input.second_kind) : std::string_view();

    PageSlots slots;
    slots.first_is_guide = has_first && first == "guide";
    slots.first_is_search = has_first && first == "search";
    slots.first_is_hero = has_first && first == "hero";
    slots.settings_page = (has_first && first == "settings-group") ||
                          (has_second && first == "filters" && second == "settings-group");
    // A calendar counts in either of the first two places; index 0 wins when both are calendars,
    // and -1 means neither is.
    slots.calendar_index = has_first && first == "calendar" ? 0 : has_second && second == "calendar" ? 1 : -1;

    const bool ok = !input.has_error;
    slots.error_page = input.has_error;
    slots.settings_header_page = ok && slots.settings_page;
    slots.guide_slot = ok && slots.first_is_guide;
    slots.calendar_slot = ok && slots.calendar_index >= 0;
    slots.home_slot = ok && slots.first_is_hero;
    slots.search_slot = ok && slots.first_is_search;
    // Hero and search pages keep the scroll area beside their own slot; guide, calendar and
    // settings pages do not.
    slots.scroll_area_shown = ok && !slots.first_is_guide && slots.calendar_index < 0 && !slots.settings_page;
    slots.message_page = input.has_title && !slots.first_is_hero && !slots.first_is_search;
    // Loading again while regions are present sets neither flag, so the waiting pages appear just
    // for a page without content.
    const bool waiting = input.loading && input.region_count == 0;
    slots.placeholder_page = waiting && input.home_page;
    slots.loading_page = waiting && !input.home_page;
    return slots;
}

bool discover_page(std::string_view page_id) { return page_id == "discover" || page_id == "anime"; }

namespace {

constexpr double kPosterHeight = 184.5;
constexpr double kWideHeight = 126.75;
constexpr double kPosterWidth = 123;
constexpr double kCardGap = 22;
constexpr double kPageMargin = 48;

double card_height(bool wide) { return wide ? kWideHeight : kPosterHeight; }

} // namespace

// At scale 1 a poster row is 184.5 + 116 = 300.5 high and a wide one 242.75.
double region_row_height(bool wide_cards, double card_scale) { return card_height(wide_cards) * card_scale + 116; }

HeroHeights hero_heights(double page_height, bool wide1, bool wide2, double card_scale, bool compact) {
    HeroHeights heights;
    const double row1 = region_row_height(wide1, card_scale);
    // Two poster rows at scale 1 on a page of 1000 leave 1000 - 673 = 327, which reaches 300 and
    // becomes the base. A page of 900 leaves 227, so the base is the peek height, 900 - 492.3 =
    // 407.7.
    heights.fit = page_height - (row1 + 36 + 36 + region_row_height(wide2, card_scale));
    // The second row counts here with 46 and 0.4 of its card height instead of its full height, so
    // peek exceeds fit at ordinary scales.
    heights.peek = page_height - (row1 + 36 + 36 + 46 + 0.4 * card_height(wide2) * card_scale);
    heights.base = heights.fit >= 300 ? heights.fit : std::max(heights.peek, 230.0);
    // Compact can lower the base but not raise it: on that page of 900 the cap is 400, so 407.7
    // becomes 400.
    heights.height = compact ? std::min(heights.base, std::max(page_height - 500, 80.0)) : heights.base;
    return heights;
}

double search_panel_width(bool first_is_search, double page_width) {
    if (!first_is_search) return 0;
    // A page of 1280 gives 307.2 + 48 = 355.2. The margin is added after the clamp, so the result
    // lies within 308..408.
    return std::clamp(page_width * 0.24, 260.0, 360.0) + kPageMargin;
}

int grid_columns(double page_width, double left, double card_scale) {
    // A line of n cards has n - 1 gaps, so one gap is added to the width before dividing by card
    // plus gap. With width 1280, left 0 and scale 1 this is 1206 / 145 = 8.3, so 8 columns.
    const double columns = std::floor((page_width - left - 2 * kPageMargin + kCardGap) / (kPosterWidth * card_scale + kCardGap));
    // NaN fails the ordered comparison below, and casting it or too large a value to int is
    // undefined, so both are answered before the cast.
    if (std::isnan(columns)) return 1;
    constexpr double kLargest = std::numeric_limits<int>::max();
    if (columns >= kLargest) return std::numeric_limits<int>::max();
    return std::max(1, static_cast<int>(columns));
}

std::size_t grid_lines(std::size_t count, int columns) {
    const auto per_line = static_cast<std::size_t>(std::max(columns, 1));
    // Adding per_line - 1 rounds the division up: 17 cards in 8 columns make 24 / 8 = 3 lines, 16
    // make 2 and none make 0.
    return (count + per_line - 1) / per_line;
}

int load_more_row(std::size_t count, int columns) {
    return static_cast<int>(std::min<std::size_t>(grid_lines(count, columns), std::numeric_limits<int>::max()));
}

FocusPosition focus_after_load_more(int region, std::size_t count_before, int columns) {
    const auto per_line = static_cast<std::size_t>(std::max(columns, 1));
    return {std::max(region, 0), static_cast<int>(count_before / per_line), static_cast<int>(count_before % per_line)};
}

double grid_line_height(double card_scale) { return kPosterHeight * card_scale + 58; }

// This is the divisor used in grid_columns; the two have to change together, or the cards of a
// line outgrow the width they were counted for.
double grid_card_pitch(double card_scale) { return kPosterWidth * card_scale + kCardGap; }

std::string_view section_kind_name(SectionKind kind) {
    switch (kind) {
    case SectionKind::Message: return "message";
    case SectionKind::Row: return "row";
    case SectionKind::Hero: return "hero";
    case SectionKind::Filters: return "filters";
    case SectionKind::Notice: return "notice";
    case SectionKind::GridHeader: return "gridHeader";
    case SectionKind::GridLine: return "gridLine";
    case SectionKind::LoadMore: return "loadMore";
    case SectionKind::Navigation: return "navigation";
    }
    return "";
}

std::vector<PageSection> page_sections(const std::vector<RegionOutline>& regions, int columns, bool message,
                                       bool hide_filters) {
    std::vector<PageSection> sections;
    // The space above a section: none at the very top, 36 from the region before (whose last
    // grid line brings its own 22 along), 16 between the pieces of one region, 22 between lines.
    auto add = [&sections](PageSection section) {
        if (sections.empty()) {
            section.gap = 0;
        } else {
            // The reference is dropped before push_back, which may move the vector's elements.
            const PageSection& before = sections.back();
            // A grid line followed by another region gives 22 + 36 = 58, and one followed by its
            // own "Load more" gives 22 + 16 = 38.
            const double after_line = before.kind == SectionKind::GridLine ? kGridLineSpacing : 0;
            if (before.region != section.region) section.gap = after_line + kRegionSpacing;
            else if (section.kind == SectionKind::GridLine && before.kind == SectionKind::GridLine) section.gap = kGridLineSpacing;
            else section.gap = after_line + kPieceSpacing;
        }
        sections.push_back(section);
    };
    // Region -1 differs from each real index, so the section after the heading gets the full
    // region gap.
    if (message) add({SectionKind::Message, -1});
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const RegionOutline& region = regions[i];
        const int index = static_cast<int>(std::min<std::size_t>(i, std::numeric_limits<int>::max()));
        const std::string_view kind = region.kind;
        if (kind == "row") {
            add({SectionKind::Row, index});
        } else if (kind == "hero") {
            // A skipped hero still uses up its index, so section regions keep matching positions
            // in the input.
            if (i > 0) add({SectionKind::Hero, index});
        } else if (kind == "filters") {
            if (!hide_filters) add({SectionKind::Filters, index});
        } else if (kind == "notice") {
            add({SectionKind::Notice, index});
        } else if (kind == "navigation") {
            add({SectionKind::Navigation, index});
        } else if (kind == "grid") {
            if (region.has_title) add({SectionKind::GridHeader, index});
            const std::size_t lines = grid_lines(region.cards, columns);
            const auto per_line = static_cast<std::size_t>(std::max(columns, 1));
            for (std::size_t line = 0; line < lines; ++line) {
                const std::size_t first = line * per_line;
                // With 17 cards in 8 columns the lines start at 0, 8 and 16 and hold 8, 8 and 1
                // cards.
                add({SectionKind::GridLine, index, static_cast<int>(line), first, std::min(per_line, region.cards - first)});
            }
            if (region.has_more) add({SectionKind::LoadMore, index, load_more_row(region.cards, columns)});
        }
    }
    return sections;
}

int section_of(const std::vector<PageSection>& sections, int region, int row) {
    int first = -1;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const PageSection& section = sections[i];
        if (section.region != region) continue;
        const int at = static_cast<int>(i);
        // Remembers the fallback for regions without a matching line. A grid's header is passed
        // over because it holds no focus row, so a region with just a header gives -1.
        if (first < 0 && section.kind != SectionKind::GridHeader) first = at;
        if ((section.kind == SectionKind::GridLine || section.kind == SectionKind::LoadMore) && section.line == row) return at;
    }
    return first;
}

bool at_page_top(bool keyboard_active, std::string_view zone, int focus_group, bool first_is_hero) {
    if (!keyboard_active) return false;
    // The "nav" zone counts on any page, while the content zone needs both group 0 and a hero.
    return zone == "nav" || (zone == "content" && focus_group == 0 && first_is_hero);
}

} // namespace nortavine::desktop
