// How a rating found in a reply becomes the text shown.
#include "application/ratings.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace nortavine::imdb {
namespace {

using json = nlohmann::json;

// Each case passes one JSON value straight to imdb_rating_text, with no module or server involved.
// Texts must be a number as a whole once outer blanks are gone, so "7.3/10" gives nothing while
// "1e1" counts as 10.
TEST(ImdbRatingText, FromNumbersAndTexts) {
    struct Case {
        json value;
        std::optional<std::string> text;
    };
    // The range is checked before rounding: 10.01 is refused although one decimal would make it
    // 10.0. 7.25 is an exact tie and becomes 7.2.
    const Case cases[] = {
        {"7,3", "7.3"},
        {" 8 ", "8.0"},
        {"\t7.25\n", "7.2"},
        {7, "7.0"},
        {7.84, "7.8"},
        {"10", "10.0"},
        {10, "10.0"},
        {0.1, "0.1"},
        {"1e1", "10.0"},
        {"10.1", std::nullopt},
        {10.01, std::nullopt},
        {"0", std::nullopt},
        {0, std::nullopt},
        {"-1", std::nullopt},
        {-1, std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"N/A", std::nullopt},
        {"7.3/10", std::nullopt},
        {"7,3,1", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {nullptr, std::nullopt},
        {true, std::nullopt},
        {json::array({7}), std::nullopt},
        {json::object({{"value", 7}}), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(imdb_rating_text(c.value), c.text) << c.value.dump();
}

} // namespace
} // namespace nortavine::imdb
