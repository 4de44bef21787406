/*
 * Computes the layout, scrolling, focus and typing rules of the search column from plain values.
 * The row height and row top functions set the geometry that the visible height and the scroll
 * position build on, so a change to the row spacing reaches them all.
 */
#include "screens/search/core/search_page.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

double search_column_width(double page_width) {
    // std::clamp would return NaN unchanged, as it compares false with both limits.
    if (std::isnan(page_width)) return kSearchColumnMin;
    return std::clamp(page_width * kSearchColumnShare, kSearchColumnMin, kSearchColumnMax);
}

bool search_lists_recent(std::string_view query) { return query.empty(); }

std::string_view search_list_heading(std::string_view query) {
    return search_lists_recent(query) ? "RECENT SEARCHES" : "SUGGESTIONS";
}

std::string_view search_row_icon(std::string_view query) { return search_lists_recent(query) ? "search" : "play"; }

double search_rows_height(int count) {
    if (count <= 0) return 0;
    // One gap fewer than rows: 3 rows take 3 * 40 + 2 * 4 = 128.
    return count * kSuggestionRowHeight + (count - 1) * kSuggestionSpacing;
}

double search_row_top(int index) { return std::max(index, 0) * (kSuggestionRowHeight + kSuggestionSpacing); }

double search_rows_view_height(double room, int count) {
    const double rows = search_rows_height(count);
    if (std::isnan(room)) return 0;
    // With a room of 200, 156 is left: five rows (216) are cut to 156, two rows (84) keep their
    // own height.
    const double left = room - kSuggestionHeadingHeight - kSuggestionSpacing - kSuggestionBottomGap;
    return std::clamp(left, 0.0, rows);
}

double search_rows_scroll(double scroll, double view_height, int count, int index) {
    const double rows = search_rows_height(count);
    const double view = std::isnan(view_height) ? 0 : std::max(view_height, 0.0);
    // Never negative, which std::clamp needs, since its lower limit must not exceed the upper one.
    const double highest = std::max(rows - view, 0.0);
    double at = std::isnan(scroll) ? 0 : std::clamp(scroll, 0.0, highest);
    if (index < 0 || index >= count) return at;
    const double top = search_row_top(index);
    // Ten rows (436) in a view of 156, scrolled to 0: row 5 spans 220 to 260, so the position
    // becomes 104. Going back to row 1 (top 44) then gives 44.
    const double bottom = top + kSuggestionRowHeight;
    // The row's top wins over its bottom: a view lower than one row shows the row's beginning.
    if (bottom > at + view) at = bottom - view;
    if (top < at) at = top;
    return std::clamp(at, 0.0, highest);
}

std::optional<FocusPosition> search_focus_after_rows(std::string_view zone, FocusPosition at, int section, int count) {
    if (zone != "content" || at.region != section || at.row < kSearchFirstSuggestionRow) return std::nullopt;
    const int rows = std::max(count, 0);
    // With 3 rows the valid focus rows are 7 to 9, so row 11 moves to row 9, and row 8 stays.
    if (at.row - kSearchFirstSuggestionRow < rows) return std::nullopt;
    if (rows > 0) return FocusPosition{section, kSearchFirstSuggestionRow + rows - 1, 0};
    return FocusPosition{section, kSearchKeyboardLastRow, 0};
}

namespace {

// A character that shows: no control character (C0, DEL, C1), no surrogate half, and none of
// the private-use characters that name special keys (the arrows, F13..F24, Back).
bool search_prints(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c >= 0xE000 && c <= 0xF8FF) return false;
    return c <= 0x10FFFF;
}

} // namespace

SearchTypedKey search_typed_key(std::u32string_view text, bool shortcut) {
    if (shortcut || text.empty()) return SearchTypedKey::Nothing;
    // Tested before the loop, which would reject Backspace as a control character.
    if (text == U"\b") return SearchTypedKey::Delete;
    // One character that doesn't show rejects the whole text, so nothing is typed in part.
    for (char32_t c : text)
        if (!search_prints(c)) return SearchTypedKey::Nothing;
    return SearchTypedKey::Type;
}

SearchFieldEntry search_field_entry(int own_request, int ended_request, bool confirmed) {
    // The sign test comes first so that a field waiting for nothing (-1) can't match an ended
    // request of -1.
    if (own_request < 0 || own_request != ended_request) return SearchFieldEntry::NotOurs;
    return confirmed ? SearchFieldEntry::Confirmed : SearchFieldEntry::Cancelled;
}

} // namespace nortavine::desktop
