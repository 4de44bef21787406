// The Live TV guide page's frame: where its areas sit for a page size (the preview pane over the
// lower area, the category column beside the guide grid, the time bar, the notice line and the
// channel list), how tall the channel list's content is, and where a list of the page scrolls so
// that the focused element stays in view.
//
// Every function here is pure: it keeps no state and never fails. Lengths are logical pixels;
// positions are relative to the page unless said otherwise.
#pragma once

#include "screens/guide/core/guide_records.hpp"

#include <optional>

namespace nortavine::desktop {

inline constexpr double kGuidePageTop = 28;            // above the preview pane
inline constexpr double kGuidePageBottom = 20;         // below the lower area
inline constexpr double kGuideAreaSpacing = 20;        // between the preview pane and the lower area
inline constexpr double kGuidePaneHeight = 236;     // the preview pane, at every page height
inline constexpr double kGuidePreviewBoxWidth = 420;   // the video's box at the pane's left
inline constexpr double kGuidePreviewSpacing = 24;     // between the box and the information column
inline constexpr double kGuideCategoryWidth = 210;     // the category column
inline constexpr double kGuideColumnSpacing = 20;      // between the category column and the grid
inline constexpr double kGuideTimeBarHeight = 32;
inline constexpr double kGuideGridSpacing = 8;         // between the time bar, notice line and list
inline constexpr double kGuideChannelRowHeight = 60;
inline constexpr double kGuideChannelRowSpacing = 6;
inline constexpr double kGuideMoreSlotHeight = 48;     // the More channels button's slot
inline constexpr double kGuideScrollMargin = 4;        // kept between the focused element and a list's edge

// ---- the page's layout for its size

// A page narrower than this, or lower than the next, takes the compact layout: a small window
// (860 × 560, the more so beside the sidebar) leaves the wide one two rows and cells of "…".
inline constexpr double kGuideCompactBelowWidth = 1100;
inline constexpr double kGuideCompactBelowHeight = 620;
// A compact page narrower than this folds the category column into a chooser: beside the column
// a half-hour cell would get under 100 px (66, about eight characters, beside the sidebar at
// 860 × 560), where a title needs a dozen. The search field and the chooser then stand in a bar
// over the grid, which takes the page's whole width.
inline constexpr double kGuideFoldCategoriesBelowWidth = 780;
inline constexpr double kGuideBarHeight = 42;      // the folded layout's bar: the search field, the chooser
inline constexpr double kGuideBarSpacing = 8;      // below the bar, and between its field and the chooser
inline constexpr double kGuideChooserWidth = 200;  // the category chooser at the bar's right end

// The measures the page is laid out with. The wide layout is the one the constants above give;
// the compact one keeps every element (and so every focus position) but makes room for the grid:
// a smaller preview box (16:9) and tighter margins, a narrower category column, a narrower
// channel tile (the number and name, no logo), the time-step buttons as icons (Now keeps its
// word), and a window of two hours, the step of Earlier and Later, instead of four.
struct GuidePageLayout {
    bool compact = false;
    double inset = 0;             // the side inset: the theme's on a wide page, at most 24 on a compact one
    double top = kGuidePageTop;
    double area_spacing = kGuideAreaSpacing;
    double bottom = kGuidePageBottom;
    double pane_height = kGuidePaneHeight;
    double preview_width = kGuidePreviewBoxWidth;
    double preview_spacing = kGuidePreviewSpacing;
    double category_width = kGuideCategoryWidth;
    double column_spacing = kGuideColumnSpacing;
    // The category column folded into the chooser, in a bar over the grid with the search field:
    // `category_width` and `column_spacing` are then 0 (nothing stands beside the grid).
    bool categories_folded = false;
    double bar_height = 0;    // the bar over the grid; 0 without one
    double chooser_width = 0; // the chooser in it
    double step_group_width = 250; // "Earlier", "Now", "Later" over the tiles
    bool step_icons_only = false;
    bool description_shown = true; // the programme's description in the information column
    bool logo_shown = true;        // the channel's logo in its tile
    GuideAxis axis;
    friend bool operator==(const GuidePageLayout&, const GuidePageLayout&) = default;
};
// The layout for a page `width` × `height` whose theme insets pages by `inset`. A size that is no
// number counts as wide.
GuidePageLayout guide_page_layout(double width, double height, double inset);

// The page's areas for a page `width` × `height` with the side inset `inset` (the theme's page
// padding), in the layout guide_page_layout picks for that size. Widths and heights never come
// out negative: a page too small for an area gives it 0.
struct GuidePageFrame {
    double content_width = 0;   // the preview pane and the lower area, both at x = inset
    double preview_y = 0;       // the preview pane, kGuidePaneHeight high
    double info_x = 0;          // the information column, within the pane
    double info_width = 0;
    double lower_y = 0;         // the lower area: the category column and the guide grid
    double lower_height = 0;
    double grid_x = 0;          // the guide grid, within the page
    double grid_width = 0;      // also the width that scales the minute axis
    // With the categories folded: the grid's top within the lower area (below the bar), and the
    // bar's search field's width (the chooser stands right of it, at the content's right edge).
    // Both 0 without the bar.
    double grid_y = 0;
    double search_width = 0;
    friend bool operator==(const GuidePageFrame&, const GuidePageFrame&) = default;
};
GuidePageFrame guide_page_frame(double width, double height, double inset);

// The guide grid's width: the page less both insets, the category column and its gap, in the
// layout of the page's size. The minute axis is (grid width − tile − gap) / window minutes px a
// minute, so every cell, tick and the now line hang on it.
double guide_grid_width(double width, double height, double inset);

// The channel list's top within the guide grid: below the time bar, and below the notice line
// (`notice_height` high) while one shows.
double guide_channel_list_y(bool notice_shown, double notice_height);

// The height of the channel list's content: `rows` rows of 60 with 6 between them, then the More
// channels slot (48, after another 6 when there are rows) while `more` is set.
double guide_channel_content_height(int rows, bool more);

// A list is as tall as its content, but never taller than the room it has (`available`).
double guide_list_height(double content_height, double available);

// ---- scrolling a list to the focused element

// A scrolling list: its window rectangle and how far it is scrolled. `content_y` is the distance
// from the content's top to the list's top (0 at the start, growing as the list scrolls down).
struct GuideScrollList {
    double content_y = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double content_height = 0;
};
// The shown focus highlight, in window coordinates.
struct GuideHighlight {
    double x = 0;
    double y = 0;
    double height = 0;
};

// The list's new `content_y` that brings the highlight into view with a 4 px margin, or nothing
// when the list stays: the highlight is not in the list's column (its left edge outside
// [x, x + width)) or already shows whole. A highlight above the list (also one above it in the
// same column, such as the buttons over the channel list) scrolls it up so that the highlight's top
// sits 4 px below the list's top; one below scrolls it down so that its bottom sits 4 px above the
// list's bottom. The answer stays within the content: never above its start, never past its end,
// and 0 for content shorter than the list.
std::optional<double> guide_list_scroll(const GuideScrollList& list, const GuideHighlight& highlight);

// ---- bringing in a row the list has not made yet

// Where channel row `row` starts in the list's content: rows of 60 at a 66 px pitch (0 for a
// row before the first).
double guide_channel_row_top(int row);

// The list's new `content_y` that brings in whole an item lying `item_top` … `item_top +
// item_height` from the content's top, with the 4 px margin at the edge it comes in from: an item
// above the view (or closer than the margin to its top) gets its top 4 px below the list's top,
// one below gets its bottom 4 px above the list's bottom, one taller than the list its top first.
// Nothing when it already shows with its margin. The answer stays within the content, as
// guide_list_scroll's does, and nothing comes of a measure that is no number.
//
// This is for a row whose delegate a virtual list has not made yet: the row's place follows from
// its index (every row is as high), while the list only estimates where a row it has not made
// lies, and placing it by the list's own "contain" leaves it flush with the edge, without the
// margin the focus ring needs; and once it shows flush, the scrolling rule above counts it as
// shown and never adds the margin.
std::optional<double> guide_list_reveal(double content_y, double list_height, double content_height, double item_top,
                                        double item_height);

} // namespace nortavine::desktop
