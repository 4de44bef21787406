// What the focus engine reads of the screen shown, taken from the records the screens show: a
// page region's shape from its `PageRegionData`, the page's layout from the grid's column count
// and the route, the details view's shape from its `DetailsPageData`.
//
// The Qt side reads the records back from the root window's models and hands them here; nothing
// in this part knows Qt.
#pragma once

#include "content/core/page_records.hpp"
#include "focus/core/focus.hpp"
#include "focus/core/routes.hpp"

#include <cstddef>
#include <vector>

namespace nortavine::desktop {

// One region as the focus map counts it: the kind from `kind`, and the counts its kind reads
// (tabs, cards, each filter's options, the search lists, the calendar's days and the selected
// day's entries, the guide's categories and channels).
RegionShape region_shape(const PageRegionData& region);
std::vector<RegionShape> region_shapes(const std::vector<PageRegionData>& regions);

// The grid's column count as a move or a placement uses it: at least 1 (the window's count may
// be 0 or negative while it has no width yet).
std::size_t focus_columns(int grid_columns);
// How the page shown lays its regions out: `columns` cards per grid row, and the filters in one
// row on the discover and anime pages.
FocusLayout focus_layout(int grid_columns, const Route& route);

// The details view as its focus map counts it.
DetailsShape details_shape(const DetailsPageData& details);

} // namespace nortavine::desktop
