/*
 * Reduces the records a screen shows to the counts and flags that focus moves are worked out from.
 * `region_shape` does this for one page region and `region_shapes` for a whole page, while the
 * layout and the details view have functions of their own. Each result is built from the arguments
 * alone, so it has to be built again once the records change.
 */
#include "focus/core/focus_shapes.hpp"

#include <algorithm>

namespace nortavine::desktop {

RegionShape region_shape(const PageRegionData& region) {
    RegionShape shape;
    shape.kind = region_kind(region.kind);
    // Only the fields read for this kind are filled; the others keep their defaults even when the
    // record holds data for them.
    switch (shape.kind) {
    case RegionKind::Navigation: shape.tabs = region.tabs.size(); break;
    case RegionKind::Row:
        shape.cards = region.cards.size();
        shape.has_region_id = !region.region_id.empty();
        break;
    case RegionKind::Grid:
        shape.cards = region.cards.size();
        shape.has_more = region.has_more;
        break;
    case RegionKind::Filters:
        shape.filter_options.reserve(region.filter_rows.size());
        // A row without options still adds its 0, so positions match the filter rows: 3, 0 and 5
        // options give {3, 0, 5}.
        for (const OptionGroupData& group : region.filter_rows) shape.filter_options.push_back(group.options.size());
        break;
    case RegionKind::Search:
        shape.query_empty = region.query.empty();
        shape.suggestions = region.suggestions.size();
        shape.recent_searches = region.recent_searches.size();
        break;
    case RegionKind::Calendar:
        shape.days = region.days.size();
        shape.leading_blanks = region.leading_blanks;
        shape.selected_day = region.selected_day;
        shape.entries = region.entries.size(); // the selected day's entries
        break;
    case RegionKind::Guide:
        shape.guide.category_ids.reserve(region.categories.size());
        for (const GuideCategoryData& category : region.categories) shape.guide.category_ids.push_back(category.id);
        shape.guide.selected_category = region.selected_category;
        // Each channel's cells as they are drawn (a channel without programmes has its one
        // placeholder cell); a row without cells counts as a channel with none: the focus then
        // lands on the channel's first position.
        shape.guide.channels.reserve(region.channels.size());
        for (const GuideChannelData& channel : region.channels) {
            // The entry is added before any cell is read, so an empty channel keeps its place and
            // later channels keep their index. The reference serves this turn of the loop only.
            std::vector<GuideProgrammeShape>& cells = shape.guide.channels.emplace_back();
            cells.reserve(channel.programmes.size());
            for (const GuideProgrammeData& cell : channel.programmes)
                cells.push_back({cell.on_air, cell.offset_minutes, cell.length_minutes});
        }
        shape.guide.has_more = region.has_more;
        shape.guide.now_minutes = region.now_offset_minutes;
        break;
    case RegionKind::Hero:
    case RegionKind::SettingsGroup:
    case RegionKind::Notice:
    case RegionKind::ErrorPage:
    case RegionKind::Other: break;
    }
    return shape;
}

std::vector<RegionShape> region_shapes(const std::vector<PageRegionData>& regions) {
    std::vector<RegionShape> shapes;
    shapes.reserve(regions.size());
    // Shape i belongs to region i; no region is skipped, whatever its kind.
    for (const PageRegionData& region : regions) shapes.push_back(region_shape(region));
    return shapes;
}

// 0 and -3 both give 1, and 5 stays 5. The clamp has to come before the cast, which would turn -1
// into a huge count.
std::size_t focus_columns(int grid_columns) { return static_cast<std::size_t>(std::max(grid_columns, 1)); }

FocusLayout focus_layout(int grid_columns, const Route& route) {
    return FocusLayout{focus_columns(grid_columns), filters_in_one_row(route)};
}

// The focus engine passes a record with only the two texts filled and then writes the four list
// counts itself, so a further count taken from a list here must be set there as well.
DetailsShape details_shape(const DetailsPageData& details) {
    DetailsShape shape;
    shape.has_play_label = !details.play_label.empty();
    shape.trailers = details.trailers.size();
    shape.library_word = details.library_word;
    shape.seasons = details.seasons.size();
    shape.episodes = details.episodes.size();
    shape.related = details.related.size();
    return shape;
}

} // namespace nortavine::desktop
