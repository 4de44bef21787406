/*
 * Keeps the on-screen keys in two constant tables and translates both ways between a focus grid
 * place and a key id. The grid puts the action keys in row 0 and the letter table below it, so one
 * lookup subtracts 1 from the row and the other adds it back. Sizes come from the same counts and
 * spacing as the tables.
 */
#include "screens/search/core/search_keys.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

namespace {

// A row of `count` keys and its gaps `keyboard_width` wide: one key's width.
double search_key_share(double keyboard_width, double count) {
    // Needed because std::max would hand a NaN first argument straight back.
    if (std::isnan(keyboard_width)) return 0;
    // With 260 and 6 keys: (260 - 5 * 6) / 6, about 38.3. A width smaller than the gaps would go
    // negative, hence the floor at 0.
    return std::max((keyboard_width - (count - 1) * kSearchKeySpacing) / count, 0.0);
}

} // namespace

const std::array<SearchActionKey, kSearchActionKeyCount>& search_action_keys() {
    static constexpr std::array<SearchActionKey, kSearchActionKeyCount> keys{{
        {"space", "Space"},
        {"delete", "Delete"},
        {"clear", "Clear"},
    }};
    return keys;
}

const std::array<SearchLetterRow, kSearchLetterRowCount>& search_letter_rows() {
    static constexpr std::array<SearchLetterRow, kSearchLetterRowCount> rows{{
        {"a", "b", "c", "d", "e", "f"},
        {"g", "h", "i", "j", "k", "l"},
        {"m", "n", "o", "p", "q", "r"},
        {"s", "t", "u", "v", "w", "x"},
        {"y", "z", "1", "2", "3", "4"},
        {"5", "6", "7", "8", "9", "0"},
    }};
    return rows;
}

std::optional<std::string_view> search_key_at(int row, int column) {
    if (row < 0 || column < 0) return std::nullopt;
    const auto c = static_cast<std::size_t>(column);
    if (row == 0) {
        if (c >= kSearchActionKeyCount) return std::nullopt;
        return search_action_keys()[c].id;
    }
    // The row is at least 1 here, so the cast can't wrap. Row 5, column 2 reads table row 4 and
    // gives "1".
    const auto r = static_cast<std::size_t>(row - 1);
    if (r >= kSearchLetterRowCount || c >= kSearchLetterColumnCount) return std::nullopt;
    return search_letter_rows()[r][c];
}

std::optional<SearchKeyPlace> search_key_place(std::string_view id) {
    const auto& actions = search_action_keys();
    // No id occurs twice across the two tables, so the first match is the only one.
    for (std::size_t c = 0; c < actions.size(); ++c)
        if (actions[c].id == id) return SearchKeyPlace{0, static_cast<int>(c)};
    const auto& rows = search_letter_rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == id) return SearchKeyPlace{static_cast<int>(r + 1), static_cast<int>(c)};
    return std::nullopt;
}

double search_action_key_width(double keyboard_width) {
    return search_key_share(keyboard_width, static_cast<double>(kSearchActionKeyCount));
}

double search_letter_key_width(double keyboard_width) {
    return search_key_share(keyboard_width, static_cast<double>(kSearchLetterColumnCount));
}

double search_key_area_height() {
    // Seven rows have six gaps between them: 7 * 34 + 6 * 6 = 274.
    constexpr double rows = 1 + static_cast<double>(kSearchLetterRowCount);
    return rows * kSearchKeyHeight + (rows - 1) * kSearchKeySpacing;
}

} // namespace nortavine::desktop
