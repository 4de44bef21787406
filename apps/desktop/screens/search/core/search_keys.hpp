// The search page's on-screen keys: the action row ("Space", "Delete", "Clear") above six rows of
// six letter and digit keys (a to z, then 1 to 9 and 0), their ids, their places in the page's
// focus grid and their sizes in a column of a given width. The meaning of each id (what it does
// to the query) belongs to the controller's `type_search_key`.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace nortavine::desktop {

struct SearchActionKey {
    std::string_view id;    // what the key raises: "space", "delete", "clear"
    std::string_view label; // what it shows
};

inline constexpr std::size_t kSearchActionKeyCount = 3;
inline constexpr std::size_t kSearchLetterRowCount = 6;
inline constexpr std::size_t kSearchLetterColumnCount = 6;

using SearchLetterRow = std::array<std::string_view, kSearchLetterColumnCount>;

// Left to right.
const std::array<SearchActionKey, kSearchActionKeyCount>& search_action_keys();
// Top to bottom; a letter key's label is its id.
const std::array<SearchLetterRow, kSearchLetterRowCount>& search_letter_rows();

// The focus grid of the key area (zone "content", the page's section): row 0 the action keys
// (columns 0..2), rows 1..6 the letter rows (columns 0..5). The id at (row, column), none
// outside the keys (the field above, the suggestion rows below, a column past the row).
std::optional<std::string_view> search_key_at(int row, int column);

struct SearchKeyPlace {
    int row = 0;
    int column = 0;
    friend bool operator==(const SearchKeyPlace&, const SearchKeyPlace&) = default;
};
// Where the key with `id` sits in that grid; none for an id no key raises.
std::optional<SearchKeyPlace> search_key_place(std::string_view id);

// Every key is 34 high; keys and rows are 6 apart.
inline constexpr double kSearchKeyHeight = 34;
inline constexpr double kSearchKeySpacing = 6;

// Widths in a key area `keyboard_width` wide, so that a row of keys and its gaps fill it
// exactly: an action key (W - 12) / 3, a letter key (W - 30) / 6; never below 0 (a width that is
// not a number counts as 0).
double search_action_key_width(double keyboard_width);
double search_letter_key_width(double keyboard_width);
// The whole key area: the action row and the six letter rows with their gaps (274).
double search_key_area_height();

} // namespace nortavine::desktop
