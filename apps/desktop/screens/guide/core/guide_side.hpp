// The guide's left column and the extras of its grid: which category row is marked, what an
// ended on-screen entry means to the channel search field, the More channels button's label and
// place, and where the focus goes when that button disappears under it.
//
// Every function here is pure: it keeps no state and never fails.
#pragma once

#include "focus/core/focus.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

inline constexpr double kGuideSideColumnWidth = 210;
inline constexpr double kGuideSearchFieldHeight = 42;
inline constexpr double kGuideCategoryHeadingHeight = 28;
inline constexpr double kGuideSideSpacing = 8;     // between the field, the heading and the list
inline constexpr double kGuideCategoryRowHeight = 40;
inline constexpr double kGuideCategoryRowSpacing = 2;

// A category row is marked while its id is the region's selected one; two empty ids are equal.
bool guide_category_selected(std::string_view id, std::string_view selected_id);

// The height of `count` category rows stacked with their spacing (0 for none or fewer).
double guide_category_content_height(int count);
// Where the category list starts in the column, and how tall it is: the rest of a column
// `column_height` high, never taller than its rows (0 when nothing is left).
double guide_category_list_y();
double guide_category_list_height(double column_height, int count);
// Where category row `row` starts in the list's content: rows of 40 at a 42 px pitch (0 for a
// row before the first). A focused row the list has not made yet is brought in from this place
// (see guide_list_reveal).
double guide_category_row_top(int row);

// What an ended on-screen entry means to the search field that holds `own_request` (−1: it
// opened none) when the latest request is `current_request`: not its own (it opened none, or a
// newer one was opened since), cancelled, or confirmed (its text is taken and searched for).
enum class SearchEntryOutcome { NotOurs, Cancelled, Confirmed };
SearchEntryOutcome guide_search_entry_outcome(int own_request, int current_request, bool confirmed);

// "Loading…" while the next channels load, else "More channels".
std::string_view guide_more_channels_label(bool loading);
// The button's left edge in the list's width: centred, never left of 0 (a list narrower than the
// button lets it overflow to the right; a width that is not a number counts as 0).
double guide_more_channels_x(double viewport_width, double button_width);

// Where the focus goes when the More channels button goes away (the last channels arrived) while
// the focus position is on it: where Up would have taken it, the first programme of the last of
// `channel_count` channels; "Now" when no channel is left. Absent while the position is anywhere
// else: it stays where it is.
std::optional<FocusPosition> guide_focus_after_more_channels(std::string_view zone, FocusPosition position,
                                                             int channel_count);

// Where the focus goes when the next channels have arrived after "More channels" was activated
// with the focus on it (`channels_before` channels were listed then): the channel row the list
// continues from, at the programme last focused there (`memory`), else at its first programme
// (the one on air for the first channel). Only while the position is still on the button, or where
// the button's going away put it (see above); absent otherwise, and with no channel before or now.
std::optional<FocusPosition> guide_focus_after_more_loaded(std::string_view zone, FocusPosition position,
                                                           const GuideShape& guide, std::size_t channels_before,
                                                           GuideMemory memory);

// Where the focus goes in the category column when a page arrives with the categories `after`
// while the position was on category row `row` of the categories `before` (a category chosen
// brings "Recently watched" once something was watched, a channel search drops empty ones): the
// row of the same category. Absent while the position is elsewhere, when that category is at the
// same row still, or when it is gone (the position stays, and the focus engine keeps it in range).
std::optional<FocusPosition> guide_category_focus_after_reload(std::string_view zone, FocusPosition position,
                                                               const std::vector<std::string>& before,
                                                               const std::vector<std::string>& after);

// ---- the folded category column (a compact page too narrow for the column, see
// guide_page_layout): the search field and the category chooser in a bar over the grid, the
// chooser opening the category list in a panel below it.

// The panel under the chooser, in the coordinates of the column's area (the lower area's width
// `area_width` and height `area_height`): right-aligned with the chooser, `chooser_width` wide,
// 6 below the bar; the heading "CATEGORIES" 8 inside it, then the list 8 below the heading, as
// tall as its `count` rows within the area (8 kept below the list inside the panel, 8 below the
// panel). Lengths never come out negative.
struct GuideChooserPanel {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double heading_y = 0;
    double list_x = 0;
    double list_y = 0;
    double list_width = 0;
    double list_height = 0;
    friend bool operator==(const GuideChooserPanel&, const GuideChooserPanel&) = default;
};
GuideChooserPanel guide_chooser_panel(double area_width, double area_height, double chooser_width, int count);

// What a key does on the folded page's bar, its chooser and list, and the time steps below the
// bar, where the page-wide focus map (which has the search field over a category column beside
// the grid) would go astray. `key` is "up", "down", "left", "right", "select" or "back"; the
// chooser stands for the category row the focus position names while the list is closed
// (`list_open` false); `selected_row` is the region's category's row, of `count`.
// - on the search field, Down goes to "Now" (the first thing under the bar), Right to the
//   chooser (nothing without categories);
// - on the time steps, Up goes to the search field above them;
// - on the closed chooser, Up goes to the preview's first action, Down to "Now", Left to the
//   search field; Return or Space open the list at the region's category; Right is the page's
//   (the grid);
// - in the open list, Up and Down move along it and stop at its ends, Left and Right do
//   nothing, Back closes it (the focus back on the chooser); Return is the row's own.
// Every other key, and every key elsewhere, is the page-wide map's (`Pass`).
enum class GuideFoldedStep : std::uint8_t { Pass, Stay, Move, Open, Close };
struct GuideFoldedAnswer {
    GuideFoldedStep step = GuideFoldedStep::Pass;
    FocusPosition to{};  // where the focus position goes (Move, Open; Close: where it stays)
    friend bool operator==(const GuideFoldedAnswer&, const GuideFoldedAnswer&) = default;
};
GuideFoldedAnswer guide_folded_key(FocusPosition at, std::string_view key, bool list_open, int selected_row, int count);

} // namespace nortavine::desktop
