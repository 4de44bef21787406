/*
 * Computes the guide page's geometry from its size, and the scroll positions that bring an item
 * into view. The page size first picks a set of measures, which the frame function turns into
 * positions and widths; separate helpers size and place the channel list. The two scroll functions
 * return a new content offset, or nothing when the list should stay where it is. Nothing is stored
 * between calls.
 */
#include "screens/guide/core/guide_layout.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {
namespace {

// NaN and both infinities become 0, as do negative values.
double at_least_zero(double value) { return std::isfinite(value) ? std::max(value, 0.0) : 0.0; }

bool finite(double value) { return std::isfinite(value); }

} // namespace

GuidePageLayout guide_page_layout(double width, double height, double inset) {
    GuidePageLayout layout;
    layout.inset = finite(inset) ? inset : 0;
    // Either dimension alone is enough to make the page compact. One that is not finite has no
    // say, so a page of unknown size keeps the default measures.
    layout.compact = (finite(width) && width < kGuideCompactBelowWidth) || (finite(height) && height < kGuideCompactBelowHeight);
    if (!layout.compact) return layout;
    layout.inset = std::min(layout.inset, 24.0);
    layout.top = 12;
    layout.area_spacing = 12;
    layout.bottom = 12;
    layout.pane_height = 126;
    layout.preview_width = 224; // 16:9 with the pane's height
    layout.preview_spacing = 16;
    layout.category_width = 150;
    layout.column_spacing = 12;
    layout.step_group_width = 132;
    layout.step_icons_only = true;
    layout.description_shown = false;
    layout.logo_shown = false;
    layout.axis = GuideAxis{.tile_width = 132, .row_spacing = 6, .window_minutes = 120};
    // Reached only by a compact page. The column's width and its spacing both go to 0, so the
    // frame's sums give that room to the grid without a special case.
    if (finite(width) && width < kGuideFoldCategoriesBelowWidth) {
        layout.categories_folded = true;
        layout.category_width = 0;
        layout.column_spacing = 0;
        layout.bar_height = kGuideBarHeight;
        layout.chooser_width = kGuideChooserWidth;
    }
    return layout;
}

GuidePageFrame guide_page_frame(double width, double height, double inset) {
    GuidePageFrame frame;
    const GuidePageLayout layout = guide_page_layout(width, height, inset);
    // Works from layout.inset, not the argument, because a compact page caps it. Compact but not
    // folded, width 1000 and inset 40: the inset becomes 24, the content 952, the info starts at
    // 240 and is 712 wide, and the grid starts at 186 and is 790 wide.
    frame.content_width = at_least_zero(width - (2 * layout.inset));
    frame.preview_y = layout.top;
    frame.info_x = layout.preview_width + layout.preview_spacing;
    frame.info_width = at_least_zero(frame.content_width - frame.info_x);
    frame.lower_y = layout.top + layout.pane_height + layout.area_spacing;
    frame.lower_height = at_least_zero(height - frame.lower_y - layout.bottom);
    frame.grid_x = layout.inset + layout.category_width + layout.column_spacing;
    frame.grid_width = at_least_zero(frame.content_width - layout.category_width - layout.column_spacing);
    if (layout.categories_folded) {
        // This offset leaves out lower_y, unlike a position on the whole page.
        frame.grid_y = layout.bar_height + kGuideBarSpacing;
        frame.search_width = at_least_zero(frame.content_width - layout.chooser_width - kGuideBarSpacing);
    }
    return frame;
}

double guide_grid_width(double width, double height, double inset) {
    return guide_page_frame(width, height, inset).grid_width;
}

double guide_channel_list_y(bool notice_shown, double notice_height) {
    const double below_bar = kGuideTimeBarHeight + kGuideGridSpacing;
    if (!notice_shown) return below_bar;
    return below_bar + at_least_zero(notice_height) + kGuideGridSpacing;
}

double guide_channel_content_height(int rows, bool more) {
    const double count = std::max(rows, 0);
    // Three rows have two gaps between them. Zero rows are handled apart, or the sum would come to
    // minus one gap.
    double height = count > 0 ? (count * kGuideChannelRowHeight) + ((count - 1) * kGuideChannelRowSpacing) : 0;
    if (more) height += (count > 0 ? kGuideChannelRowSpacing : 0) + kGuideMoreSlotHeight;
    return height;
}

double guide_list_height(double content_height, double available) {
    return std::min(at_least_zero(content_height), at_least_zero(available));
}

// The list and the highlight must share one coordinate system, while the result is an offset into
// the content. content_y is left out of the first check because both branches have a fallback for
// it.
std::optional<double> guide_list_scroll(const GuideScrollList& list, const GuideHighlight& highlight) {
    // Only a highlight in the list's own column moves it; a measure that is no number tells
    // nothing about where the highlight is.
    if (!finite(highlight.x) || !finite(highlight.y) || !finite(highlight.height) || !finite(list.x) || !finite(list.y)
        || !finite(list.width) || !finite(list.height) || !finite(list.content_height)) {
        return std::nullopt;
    }
    // The right edge is exclusive, so a highlight starting exactly there belongs to the next
    // column.
    if (highlight.x < list.x || highlight.x >= list.x + list.width) return std::nullopt;

    // Held at 0 when the content is shorter than the list; std::clamp needs its upper bound not to
    // be below the lower one.
    const double end = std::max(list.content_height - list.height, 0.0);
    const auto within = [end](double y) { return std::clamp(y, 0.0, end); };
    const double list_bottom = list.y + list.height;
    const double highlight_bottom = highlight.y + highlight.height;

    // Tested first, so a highlight that sticks out at both ends is aligned by its top.
    if (highlight.y < list.y) {
        if (!finite(list.content_y)) return 0.0;
        return within(list.content_y - (list.y - highlight.y) - kGuideScrollMargin);
    }
    if (highlight_bottom > list_bottom) {
        if (!finite(list.content_y)) return end;
        // With the list's bottom at 400, the highlight's at 430 and content_y at 50, the target is
        // 80 plus the margin, at most the end.
        return within(list.content_y + (highlight_bottom - list_bottom) + kGuideScrollMargin);
    }
    return std::nullopt;
}

double guide_channel_row_top(int row) {
    return std::max(row, 0) * (kGuideChannelRowHeight + kGuideChannelRowSpacing);
}

// Here the item is given in content coordinates, as guide_channel_row_top returns them, so no
// on-screen highlight is needed.
std::optional<double> guide_list_reveal(double content_y, double list_height, double content_height, double item_top,
                                        double item_height) {
    if (!finite(content_y) || !finite(list_height) || !finite(content_height) || !finite(item_top)
        || !finite(item_height)) {
        return std::nullopt;
    }
    const double end = std::max(content_height - list_height, 0.0);
    const auto within = [end](double y) { return std::clamp(y, 0.0, end); };
    const double item_bottom = item_top + std::max(item_height, 0.0);
    const double view_top = content_y + kGuideScrollMargin;
    const double view_bottom = content_y + list_height - kGuideScrollMargin;
    if (item_top >= view_top && item_bottom <= view_bottom) return std::nullopt;

    // Above the view, or too tall for it: its top first; else it comes in at the bottom.
    const bool top_first = item_top < view_top || item_bottom - item_top > list_height - (2 * kGuideScrollMargin);
    const double target = within(top_first ? item_top - kGuideScrollMargin
                                           : item_bottom + kGuideScrollMargin - list_height);
    // Clamping can lead back to the current offset: at offset 0 the first row lies inside the top
    // margin, yet its target is 0 again.
    if (target == content_y) return std::nullopt;
    return target;
}

} // namespace nortavine::desktop
