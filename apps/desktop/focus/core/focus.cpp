/*
 * Works out where the focus may rest and where a key takes it, over a map that holds, for each
 * region, the widths of its rows; a width of 0 is a row with no stop. focus_map and
 * details_focus_map build the map from the shape of what is shown, clamp_focus and step_focus work
 * on the widths alone, and focus_in_region joins them when focus has to be placed. Nothing is
 * remembered between calls, so a position kept from an earlier map goes through a clamp before it
 * is used with a new one. The row order of the builders is relied on elsewhere, for example where
 * choose_calendar_day computes a row without a map.
 */
#include "focus/core/focus.hpp"

#include <algorithm>

namespace nortavine::desktop {

namespace {

// Saturates instead of wrapping: a plain cast of 4294967296 would give 0, which reads as a row
// without stops.
std::uint32_t width_of(std::size_t count) {
    return static_cast<std::uint32_t>(std::min<std::size_t>(count, UINT32_MAX));
}

// Saturates so that a large index can't turn negative and then be pulled to 0 by non_negative.
int as_int(std::size_t value) { return static_cast<int>(std::min<std::size_t>(value, INT32_MAX)); }

// Mends the lower bounds only; whether the region and row exist is left to row_width.
FocusPosition non_negative(FocusPosition p) {
    return {std::max(p.region, 0), std::max(p.row, 0), std::max(p.column, 0)};
}

// The width of the row a position names, 0 when there is no such row.
std::uint32_t row_width(const FocusMap& map, int region, int row) {
    // An absent row and an empty one both answer 0, so callers handle a stale position and a row
    // without stops in one test.
    if (region < 0 || row < 0 || static_cast<std::size_t>(region) >= map.size()) return 0;
    const auto& rows = map[static_cast<std::size_t>(region)];
    if (static_cast<std::size_t>(row) >= rows.size()) return 0;
    return rows[static_cast<std::size_t>(row)];
}

// Needs a width of at least 1, as 0 would give column -1. Only the upper end is limited, so the
// column must already be non-negative: column 5 in a row of 3 becomes 2, column 1 stays.
int limit_column(int column, std::uint32_t width) { return std::min(column, static_cast<int>(width) - 1); }

} // namespace

std::optional<FocusDirection> focus_direction(std::string_view text) {
    if (text == "up") return FocusDirection::Up;
    if (text == "down") return FocusDirection::Down;
    if (text == "left") return FocusDirection::Left;
    if (text == "right") return FocusDirection::Right;
    return std::nullopt;
}

// Text that matches nothing becomes Other, which gets no rows in focus_map, so keys pass over such
// a region.
RegionKind region_kind(std::string_view kind) {
    if (kind == "navigation") return RegionKind::Navigation;
    if (kind == "hero") return RegionKind::Hero;
    if (kind == "row") return RegionKind::Row;
    if (kind == "grid") return RegionKind::Grid;
    if (kind == "filters") return RegionKind::Filters;
    if (kind == "settings-group") return RegionKind::SettingsGroup;
    if (kind == "search") return RegionKind::Search;
    if (kind == "notice") return RegionKind::Notice;
    if (kind == "calendar") return RegionKind::Calendar;
    if (kind == "guide") return RegionKind::Guide;
    return RegionKind::Other;
}

// Full rows, then the remainder, then a single stop when more can be loaded: 14 cards in 6 columns
// with has_more give 6, 6, 2, 1.
std::vector<std::uint32_t> grid_row_widths(std::size_t count, std::size_t columns, bool has_more) {
    // Zero columns count as one; otherwise the division would fail and the loop below would never
    // end.
    const std::size_t per_row = std::max<std::size_t>(columns, 1);
    std::vector<std::uint32_t> rows;
    rows.reserve(count / per_row + 2);
    // The subtraction is limited to what is left because an unsigned count would wrap past 0 on a
    // short last row.
    for (std::size_t left = count; left > 0; left -= std::min(left, per_row)) rows.push_back(width_of(std::min(left, per_row)));
    if (has_more) rows.push_back(1);
    return rows;
}

// Rounds up to whole weeks, blanks included: 31 days after 3 blanks are 34 cells, and 40 / 7 gives
// 5 rows. This has to agree with the week rows focus_map builds for a calendar.
std::size_t calendar_week_rows(std::size_t days, int leading_blanks) {
    const std::size_t cells = days + static_cast<std::size_t>(std::max(leading_blanks, 0));
    return (cells + 6) / 7;
}

// Pushes one entry per region even when it has no rows, so a region's index is the same in the map
// and in the list it came from.
FocusMap focus_map(const std::vector<RegionShape>& regions, const FocusLayout& layout) {
    FocusMap map;
    map.reserve(regions.size());
    for (const RegionShape& region : regions) {
        std::vector<std::uint32_t> rows;
        switch (region.kind) {
        case RegionKind::Navigation: rows.push_back(width_of(region.tabs)); break;
        case RegionKind::Hero: rows.push_back(2); break;
        case RegionKind::Row:
            // With a region id the cards sit in row 1, under a row of three stops; without one
            // they are row 0.
            if (region.has_region_id) rows.push_back(3);
            rows.push_back(width_of(region.cards));
            break;
        case RegionKind::Grid: rows = grid_row_widths(region.cards, layout.columns, region.has_more); break;
        case RegionKind::Filters:
            // In one row each filter is a stop; otherwise each filter is a row and its options are
            // the stops. Filters with 3 and 4 options give one row of 2, or rows of 3 and 4.
            if (layout.filters_in_one_row) {
                rows.push_back(width_of(region.filter_options.size()));
            } else {
                for (std::size_t options : region.filter_options) rows.push_back(width_of(options));
            }
            break;
        case RegionKind::SettingsGroup: rows.push_back(1); break;
        case RegionKind::Search: {
            // Row 0 has three stops, rows 1 to 6 have six each, and the list starts at row 7 with
            // one stop per row. clamp_page_focus tells these rows apart by the search_column
            // constants, so a change here concerns those too.
            rows.push_back(3);
            rows.insert(rows.end(), 6, 6);
            const std::size_t list = region.query_empty ? region.recent_searches : region.suggestions;
            rows.insert(rows.end(), list, 1);
            break;
        }
        case RegionKind::Calendar: {
            rows.push_back(2);
            // Blanks before the first day count as cells, so a column stands for the same weekday
            // in every full week row. 31 days after 3 blanks give widths 7, 7, 7, 7, 6, followed
            // by one row per entry.
            std::size_t cells = region.days + static_cast<std::size_t>(std::max(region.leading_blanks, 0));
            while (cells > 0) {
                rows.push_back(width_of(std::min<std::size_t>(cells, 7)));
                cells -= std::min<std::size_t>(cells, 7);
            }
            rows.insert(rows.end(), region.entries, 1);
            break;
        }
        case RegionKind::ErrorPage: rows.push_back(1); break;
        case RegionKind::Notice:
        case RegionKind::Guide:
        case RegionKind::Other: break;
        }
        map.push_back(std::move(rows));
    }
    // A page with nothing to act on (nothing but a notice: no provider, nothing saved yet) still
    // holds the focus: on its first notice, so the ring shows and the keys lead on from there.
    const bool guide = !regions.empty() && regions.front().kind == RegionKind::Guide; // its own areas
    // Runs after the loop because any region, even the last, may supply a stop. A guide keeps its
    // empty rows: guide_entry_target places the focus there without the map.
    if (!guide && !first_focusable(map)) {
        const auto notice = std::find_if(regions.begin(), regions.end(),
                                         [](const RegionShape& region) { return region.kind == RegionKind::Notice; });
        if (notice != regions.end()) map[static_cast<std::size_t>(notice - regions.begin())] = {1};
    }
    // A notice that ends a page of rows says what did not come (For you's "Couldn't load catalogs"
    // under the rows that did): one stop under them, so that OK on it can load the page again.
    if (regions.size() >= 2 && regions.back().kind == RegionKind::Notice && map.back().empty() &&
        regions[regions.size() - 2].kind == RegionKind::Row)
        map.back() = {1};
    return map;
}

// Numbers the buttons of the first details row from the left. With Play and "saved", library is 1
// and trailers start at 2; with Play and "signed-out", both are 1, so column 1 is then the first
// trailer. Check library_stop before treating the library column as a button.
ActionColumns details_action_columns(bool has_play, std::string_view library_word) {
    ActionColumns columns;
    columns.library = has_play ? 1 : 0;
    // A signed-out button shows "Sign in to save" but does nothing: it is no stop, so Return
    // never lands on it while the trailers keep counting on from Play. Any other word the page
    // shows an enabled button for ("My Library") is a stop, so keys reach what the pointer can.
    columns.library_stop = library_word != "unavailable" && library_word != "signed-out";
    columns.trailer_base = columns.library + (columns.library_stop ? 1 : 0);
    return columns;
}

// Error buttons replace everything with a single row. Otherwise there are four regions of exactly
// one row each, in the order buttons, seasons, episodes, related, and an empty one stays as width
// 0 so that the indexes hold.
FocusMap details_focus_map(const DetailsShape& details) {
    if (details.error_buttons > 0) return {{width_of(details.error_buttons)}};
    // The trailers' numbers follow Play and a library button that is a stop.
    const ActionColumns actions = details_action_columns(details.has_play_label, details.library_word);
    const std::size_t buttons = static_cast<std::size_t>(actions.trailer_base) + details.trailers;
    return {{width_of(buttons)}, {width_of(details.seasons)}, {width_of(details.episodes)}, {width_of(details.related)}};
}

// Prefers Play, then the first trailer, then the library button. Nothing is returned when the only
// button left is a library button reading "saved", since pressing OK on arrival would remove the
// title.
std::optional<int> details_action_entry(const DetailsShape& details) {
    if (details.error_buttons > 0) return 0;
    const ActionColumns actions = details_action_columns(details.has_play_label, details.library_word);
    if (details.has_play_label) return 0;
    if (details.trailers > 0) return actions.trailer_base;
    if (actions.library_stop && details.library_word != "saved") return actions.library;
    return std::nullopt;
}

// Tries the buttons, then the first non-empty group below them.
std::optional<FocusPosition> details_entry(const DetailsShape& details) {
    if (auto column = details_action_entry(details)) return FocusPosition{0, 0, *column};
    const FocusMap map = details_focus_map(details);
    // Starts at 1 because region 0 has just been declined. Reading element 0 relies on
    // details_focus_map giving every region a row; the error page has no region 1, and its entry
    // was already settled above.
    for (std::size_t group = 1; group < map.size(); ++group)
        if (map[group][0] > 0) return FocusPosition{as_int(group), 0, 0};
    // Reached when no group has a stop. A library button reading "saved" is accepted here if it is
    // all there is.
    return first_focusable(map);
}

// The row isn't compared, since the button region has only one. Error pages answer false first
// because their columns number other buttons.
bool details_removes_at(const DetailsShape& details, FocusPosition position) {
    if (details.error_buttons > 0) return false;
    const ActionColumns actions = details_action_columns(details.has_play_label, details.library_word);
    return position.region == 0 && position.column == actions.library && actions.library_stop &&
           details.library_word == "saved";
}

// Searches regions and rows in order, skipping widths of 0. An empty result means there is no stop
// at all.
std::optional<FocusPosition> first_focusable(const FocusMap& map) {
    for (std::size_t region = 0; region < map.size(); ++region) {
        for (std::size_t row = 0; row < map[region].size(); ++row) {
            if (map[region][row] > 0) return FocusPosition{as_int(region), as_int(row), 0};
        }
    }
    return std::nullopt;
}

// Keeps the row and pulls in the column: column 8 in a row of 5 becomes 4. A row that is gone or
// empty is not replaced by a neighbour; the focus goes to the first stop of the map.
std::optional<FocusPosition> clamp_focus(const FocusMap& map, FocusPosition position) {
    const FocusPosition p = non_negative(position);
    const std::uint32_t width = row_width(map, p.region, p.row);
    if (width == 0) return first_focusable(map);
    return FocusPosition{p.region, p.row, limit_column(p.column, width)};
}

bool is_search_page(const std::vector<RegionShape>& regions) {
    return !regions.empty() && regions.front().kind == RegionKind::Search;
}

// Differs from clamp_focus only in region 0 of a search page, where a shrinking list would
// otherwise throw the focus back to the top. With suggestions down from 8 to 3 the map has 10
// rows, so a focus on row 14 moves to row 9, the last suggestion.
std::optional<FocusPosition> clamp_page_focus(const std::vector<RegionShape>& regions, const FocusMap& map,
                                              FocusPosition position) {
    if (is_search_page(regions) && !map.empty() && position.region == 0) {
        // The field's row is entered at column 0, whatever column was held before.
        if (position.row == search_column::kField) return FocusPosition{0, search_column::kField, 0};
        const auto& rows = map.front();
        if (position.row >= search_column::kFirstListRow && static_cast<std::size_t>(position.row) >= rows.size() &&
            !rows.empty()) {
            const int last = as_int(rows.size() - 1);
            return FocusPosition{0, last, limit_column(std::max(position.column, 0), rows.back())};
        }
    }
    return clamp_focus(map, position);
}

// Only Moved carries a position to use. The edge kinds and End come with an empty one, and the
// caller decides what they lead to.
FocusStep step_focus(const FocusMap& map, FocusPosition position, FocusDirection direction) {
    FocusPosition p = non_negative(position);
    std::uint32_t width = row_width(map, p.region, p.row);
    // A stale position is first put on the first stop and the step is then taken from there, so
    // Right may end on column 1 of that row.
    if (width == 0) {
        auto first = first_focusable(map);
        if (!first) return {FocusStep::Kind::End, {}};
        p = *first;
        width = row_width(map, p.region, p.row);
    }
    // Limiting before the step matters: Left from column 9 in a row of 4 goes to 2, not 8.
    p.column = limit_column(p.column, width);
    const auto moved = [](int region, int row, int column) {
        return FocusStep{FocusStep::Kind::Moved, {region, row, column}};
    };
    switch (direction) {
    case FocusDirection::Left:
        if (p.column == 0) return {FocusStep::Kind::LeftEdge, {}};
        return moved(p.region, p.row, p.column - 1);
    case FocusDirection::Right:
        // Right stops at the end of a row and doesn't run on into the next one.
        if (p.column + 1 >= static_cast<int>(width)) return {FocusStep::Kind::End, {}};
        return moved(p.region, p.row, p.column + 1);
    case FocusDirection::Up:
        // The index is signed so that the loop can count below 0 and finish.
        for (int region = p.region; region >= 0; --region) {
            const auto& rows = map[static_cast<std::size_t>(region)];
            // An earlier region is entered from its last row; one without rows starts at -1 and is
            // skipped.
            int row = region == p.region ? p.row - 1 : as_int(rows.size()) - 1;
            for (; row >= 0; --row) {
                const std::uint32_t w = rows[static_cast<std::size_t>(row)];
                // The column is narrowed to the new row and the old one is not remembered: going
                // from column 5 through a row of 2 and on to a wider row arrives at column 1.
                if (w > 0) return moved(region, row, limit_column(p.column, w));
            }
        }
        return {FocusStep::Kind::TopEdge, {}};
    case FocusDirection::Down:
        for (std::size_t region = static_cast<std::size_t>(p.region); region < map.size(); ++region) {
            const auto& rows = map[region];
            // The starting region continues below the current row, later ones begin at row 0.
            std::size_t row = region == static_cast<std::size_t>(p.region) ? static_cast<std::size_t>(p.row) + 1 : 0;
            for (; row < rows.size(); ++row) {
                if (rows[row] > 0) return moved(as_int(region), as_int(row), limit_column(p.column, rows[row]));
            }
        }
        return {FocusStep::Kind::End, {}};
    }
    // Reached only by a value outside the enumerators, as every case above returns.
    return {FocusStep::Kind::End, {}};
}

// Counts programmes up to the first that starts at or after the end of the shown span, which
// assumes they are sorted by offset. Offsets 0, 50 and 120 with 120 minutes shown give 2. A span
// of 0 or less means no limit.
std::size_t shown_programme_count(const GuideShape& guide, const std::vector<GuideProgrammeShape>& programmes) {
    if (guide.shown_minutes <= 0 || programmes.empty()) return programmes.size();
    const auto beyond = std::find_if(programmes.begin() + 1, programmes.end(), [&](const GuideProgrammeShape& p) {
        return p.offset_minutes >= guide.shown_minutes;
    });
    return static_cast<std::size_t>(beyond - programmes.begin());
}

// Returns to the remembered programme, or to the one on air when the memory is at row 0, column 0.
// That pair also stands for no memory, so a remembered first programme can't be told from it.
FocusPosition guide_entry_target(const GuideShape& guide, GuideMemory memory) {
    const auto& channels = guide.channels;
    if (channels.empty()) return {guide_area::kTimeBar, 0, 1};
    // The subtraction depends on the empty list having returned above.
    const std::size_t r = std::min<std::uint64_t>(memory.row, channels.size() - 1);
    const auto& programmes = channels[r];
    if (r != 0 || memory.column != 0) {
        // The programme remembered, or the last one in sight when the page shows less now.
        const std::size_t shown = shown_programme_count(guide, programmes);
        const std::uint64_t c = shown == 0 ? 0 : std::min<std::uint64_t>(memory.column, shown - 1);
        return {guide_area::kProgrammes, as_int(r), as_int(static_cast<std::size_t>(c))};
    }
    const auto on_air = std::find_if(programmes.begin(), programmes.end(), [](const auto& p) { return p.on_air; });
    // With nothing on air, or no programmes in the first channel, the column falls back to 0.
    const int k = on_air == programmes.end() ? 0 : static_cast<int>(on_air - programmes.begin());
    return {guide_area::kProgrammes, 0, k};
}

// Two entries follow those of the pages; the first of them, at index entries, is where "settings"
// is found.
std::size_t nav_entry_count(std::size_t entries) { return entries + 2; }

// Always gives an entry: a page that isn't listed and isn't "settings" maps to 0.
// nav_entry_following_page returns nothing in that case, so its caller can tell an unknown page
// from the first entry.
int current_nav_entry(const std::vector<std::string>& entry_ids, std::string_view current_page_id) {
    const auto found = std::find(entry_ids.begin(), entry_ids.end(), current_page_id);
    if (found != entry_ids.end()) return static_cast<int>(found - entry_ids.begin());
    return current_page_id == "settings" ? as_int(entry_ids.size()) : 0;
}

std::optional<int> nav_entry_following_page(std::string_view zone, const std::vector<std::string>& entry_ids,
                                            std::string_view page_id) {
    if (zone != "nav" || page_id.empty()) return std::nullopt;
    const auto found = std::find(entry_ids.begin(), entry_ids.end(), page_id);
    if (found != entry_ids.end()) return static_cast<int>(found - entry_ids.begin());
    if (page_id == "settings") return as_int(entry_ids.size());
    return std::nullopt;
}

// The count is at least 2, so the upper bound never drops below the lower one, which std::clamp
// requires.
int clamp_nav_index(int index, std::size_t entries) {
    return std::clamp(index, 0, as_int(nav_entry_count(entries)) - 1);
}

// A negative index means no entry was chosen yet, and the current page's entry is used. With 5
// entries, an index of 9 ends at 6.
int focus_navigation_index(int index, int current_entry, std::size_t entries) {
    return clamp_nav_index(index < 0 ? current_entry : index, entries);
}

bool filters_in_one_row(const Route& route) {
    return (route.kind == Route::Kind::Page && route.main_page == 2) || route.kind == Route::Kind::Anime;
}

bool is_guide_page(const ShownContent& content) {
    return !content.regions.empty() && content.regions.front().kind == RegionKind::Guide;
}

// Decides whether a freshly shown zone may take the focus, and where. A default Placement means it
// is left alone.
Placement focus_in_region(const PlacementInput& input) {
    const bool content = input.zone == "content";
    if (content && std::any_of(input.content.regions.begin(), input.content.regions.end(),
                               [](const RegionShape& r) { return r.kind == RegionKind::SettingsGroup; }))
        return {};
    if (input.overlay_open) return {};
    // A page waits for keys before it places the focus, and the chrome keeps it. The details view
    // takes it whenever its title arrives, unless the chrome visibly holds it.
    const bool chrome_holds = input.focus_zone == "nav" && (content || input.focus_visible);
    if ((content && !input.focus_visible) || chrome_holds) return {};
    const FocusMap map = content ? focus_map(input.content.regions, input.content.layout)
                                 : details_focus_map(input.content.details);
    Placement placement;
    // Set for every placement that gets this far, even if no target is found below.
    placement.refresh_taken = true;
    // A refresh in the zone that already has the focus keeps the current position as far as the
    // new map allows; the other branches treat the zone as newly entered.
    if (input.page_refresh_pending && input.focus_zone == input.zone) {
        placement.target = content ? clamp_page_focus(input.content.regions, map, input.current)
                                   : clamp_focus(map, input.current);
        // The details built again may have moved the library button that removes under the
        // focus (Play gone once the last episode was watched): the focus goes to a harmless stop.
        if (!content && placement.target && details_removes_at(input.content.details, *placement.target))
            placement.target = details_entry(input.content.details);
    } else if (content && is_guide_page(input.content)) {
        // Has to come before the map is consulted, since a guide has no rows in it and would yield
        // no target.
        placement.target = guide_entry_target(input.content.regions.front().guide, input.content.guide_memory);
    } else if (input.preferred && input.preferred->column >= 0 &&
               static_cast<std::uint32_t>(input.preferred->column) < row_width(map, input.preferred->region, input.preferred->row)) {
        // Taken only if it names an existing stop. It is not clamped, so one that no longer fits
        // gives way to the default entry.
        placement.target = input.preferred;
    } else {
        placement.target = content ? first_focusable(map) : details_entry(input.content.details);
    }
    return placement;
}

// Picks the entry without the overlay, chrome and visibility checks of focus_in_region. Any zone
// other than "details" is treated as page content.
std::optional<FocusPosition> focus_first_in_region(std::string_view zone, const ShownContent& content) {
    if (zone == "details") return details_entry(content.details);
    if (is_guide_page(content)) return guide_entry_target(content.regions.front().guide, content.guide_memory);
    return first_focusable(focus_map(content.regions, content.layout));
}

// The first press on a day selects it, a second on the same day moves down to its entries. An
// empty choice covers days out of range, days without entries and a hidden focus.
CalendarDayChoice choose_calendar_day(const CalendarDayInput& input) {
    const int day = std::max(input.day, 0);
    if (input.days == 0 || static_cast<std::size_t>(day) >= input.days) return {};
    if (day != input.selected_day) return {CalendarDayChoice::Kind::Select, {}};
    if (input.entries_of_day == 0 || !input.focus_visible) return {};
    const int week_rows = as_int(calendar_week_rows(input.days, input.leading_blanks));
    // Row 0 lies above the weeks, hence the extra 1: with 5 week rows in rows 1 to 5, the first
    // entry is row 6, as focus_map lays it out.
    return {CalendarDayChoice::Kind::FocusEntries, {input.region, week_rows + 1, 0}};
}

} // namespace nortavine::desktop
