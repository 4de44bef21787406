// The search page's keys: the two key tables, the focus grid they make, and the key widths that
// fill the column at every width the page host gives it.
#include "screens/search/core/search_keys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace nortavine::desktop {
namespace {

TEST(SearchKeyArea, TheTablesHoldTheActionKeysThenAToZAndTheDigits) {
    const auto& actions = search_action_keys();
    EXPECT_EQ(actions[0].id, "space");
    EXPECT_EQ(actions[0].label, "Space");
    EXPECT_EQ(actions[1].id, "delete");
    EXPECT_EQ(actions[1].label, "Delete");
    EXPECT_EQ(actions[2].id, "clear");
    EXPECT_EQ(actions[2].label, "Clear");

    std::string letters;
    for (const SearchLetterRow& row : search_letter_rows())
        for (std::string_view key : row) {
            EXPECT_EQ(key.size(), 1U) << key;
            letters += key;
        }
    EXPECT_EQ(letters, "abcdefghijklmnopqrstuvwxyz1234567890");
}

TEST(SearchKeyArea, FocusGridNamesEachKeyOnceAndNothingOutsideIt) {
    struct Case {
        int row;
        int column;
        std::optional<std::string_view> key;
    };
    const Case cases[] = {
        {0, 0, "space"}, {0, 1, "delete"}, {0, 2, "clear"}, {0, 3, std::nullopt}, // three action keys
        {1, 0, "a"},     {1, 5, "f"},      {5, 0, "y"},     {5, 2, "1"},          // letters, then digits
        {6, 0, "5"},     {6, 5, "0"},                                             // the digits end in 0
        {-1, 0, std::nullopt},                                                    // the field above
        {7, 0, std::nullopt},                                                     // the first suggestion
        {1, 6, std::nullopt},  {1, -1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search_key_at(c.row, c.column), c.key) << c.row << "," << c.column;

    // Every id is found where it is drawn.
    int found = 0;
    for (int row = 0; row <= 6; ++row)
        for (int column = 0; column < 6; ++column) {
            const std::optional<std::string_view> key = search_key_at(row, column);
            if (!key) continue;
            ++found;
            EXPECT_EQ(search_key_place(*key), (SearchKeyPlace{row, column})) << *key;
        }
    EXPECT_EQ(found, 39) << "3 action keys and 36 letters and digits";
    EXPECT_EQ(search_key_place("Space"), std::nullopt) << "a label is not an id";
    EXPECT_EQ(search_key_place(""), std::nullopt);
    EXPECT_EQ(search_key_place("ab"), std::nullopt);
}

TEST(SearchKeyArea, KeysFillTheColumnAtEveryWidth) {
    struct Case {
        double width;
        double action;
        double letter;
    };
    const Case cases[] = {
        {260, 248.0 / 3, 230.0 / 6}, // the narrowest column: 82.67 and 38.33
        {300, 96, 45},
        {360, 116, 55}, // the widest
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(search_action_key_width(c.width), c.action) << c.width;
        EXPECT_DOUBLE_EQ(search_letter_key_width(c.width), c.letter) << c.width;
        EXPECT_DOUBLE_EQ(3 * search_action_key_width(c.width) + 2 * kSearchKeySpacing, c.width);
        EXPECT_DOUBLE_EQ(6 * search_letter_key_width(c.width) + 5 * kSearchKeySpacing, c.width);
    }
    EXPECT_NEAR(search_action_key_width(260), 82.67, 0.005);
    EXPECT_NEAR(search_letter_key_width(260), 38.33, 0.005);

    // A column too narrow for the gaps, or no width at all, gives keys of no width.
    for (double width : {0.0, -100.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(search_action_key_width(width), 0) << width;
        EXPECT_EQ(search_letter_key_width(width), 0) << width;
    }
    EXPECT_EQ(search_action_key_width(10), 0) << "narrower than the two gaps";
    EXPECT_EQ(search_letter_key_width(20), 0) << "narrower than the five gaps";
    EXPECT_DOUBLE_EQ(search_key_area_height(), 7 * 34 + 6 * 6);
}

} // namespace
} // namespace nortavine::desktop
