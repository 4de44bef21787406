// The search page's own rules: the column's width, which list shows under the keys and under
// which heading and icon, the room the list gets in the column and how it scrolls to the focused
// row, where the focus goes when the row it named is gone, and what an ended on-screen entry
// means to the query field.
//
// Every function here is pure: it keeps no state and never fails.
#pragma once

#include "focus/core/focus.hpp"

#include <optional>
#include <string_view>

namespace nortavine::desktop {

// The column: 24 % of the page host's width, never narrower than 260 nor wider than 360.
inline constexpr double kSearchColumnShare = 0.24;
inline constexpr double kSearchColumnMin = 260;
inline constexpr double kSearchColumnMax = 360;

inline constexpr double kSearchFieldHeight = 46;
inline constexpr double kSearchColumnSpacing = 14; // between the field, the keys and the list

// The list of recent searches or suggestions: a heading, then rows 40 high, 4 apart.
inline constexpr double kSuggestionHeadingHeight = 16;
inline constexpr double kSuggestionSpacing = 4;
inline constexpr double kSuggestionRowHeight = 40;
// Room kept free under the list, so its last row never touches the window's edge.
inline constexpr double kSuggestionBottomGap = 24;

// Focus rows of the page (the column is the region `section`): -1 the field, 0 the action keys,
// 1..6 the letter rows, 7 and up one suggestion row each.
inline constexpr int kSearchFieldRow = -1;
inline constexpr int kSearchKeyboardLastRow = 6;
inline constexpr int kSearchFirstSuggestionRow = 7;

// The column's width for a page host `page_width` wide (a width that is not a number gives the
// narrowest column).
double search_column_width(double page_width);

// The list shows the recent searches while the query is exactly empty (one blank is a query),
// else the suggestions; the heading and the rows' icon follow.
bool search_lists_recent(std::string_view query);
std::string_view search_list_heading(std::string_view query); // "RECENT SEARCHES" or "SUGGESTIONS"
std::string_view search_row_icon(std::string_view query);     // "search" or "play"

// The height of `count` rows with their spacing (0 for none), and the top of row `index` in it.
double search_rows_height(int count);
double search_row_top(int index);
// The rows' visible height when `room` is left in the column under the list's top: all of
// them when they fit, else what is left under the heading and above the bottom gap (never
// negative; a room that is not a number leaves nothing).
double search_rows_view_height(double room, int count);
// The rows' scroll position that shows row `index` whole, moving as little as possible from
// `scroll` and staying within the rows (a view higher than the rows always shows them from 0).
// An index outside the rows keeps the position, limited to the rows.
double search_rows_scroll(double scroll, double view_height, int count, int index);

// The focus position at `at` in `zone` named a suggestion row of the column `section` that is
// no longer there, the list now holding `count` rows: the last row that is, else the keyboard's
// last row. Empty when the position names something that still exists (or is elsewhere).
std::optional<FocusPosition> search_focus_after_rows(std::string_view zone, FocusPosition at, int section, int count);

// A key of a physical keyboard that reached the column unused (the field's scope, a key or a
// list row let it through): `text` is what it types, `shortcut` whether Control, Alt or Meta is
// held. Printable text types into the query (a letter is a letter here, "h" included); Backspace
// (U+0008) deletes its last character; anything else (arrows, the remote's keys, Tab, Escape,
// Return, a shortcut, no text at all) is the window's.
enum class SearchTypedKey { Nothing, Type, Delete };
SearchTypedKey search_typed_key(std::u32string_view text, bool shortcut);

// What an ended on-screen entry means to the field waiting for `own_request` (-1: none) when
// the entry that ended is `ended_request`: not its own, cancelled, or confirmed.
enum class SearchFieldEntry { NotOurs, Cancelled, Confirmed };
SearchFieldEntry search_field_entry(int own_request, int ended_request, bool confirmed);

} // namespace nortavine::desktop
