// The About page: which connection card is the About card and where it stands in the full card
// list (what its requests carry), and which module rows carry the hairline.
#include "screens/settings/core/about_page.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace nortavine::desktop::about_page_test {

// The match is exact and case-sensitive: the full service name, one "@", then a version of digits
// only that isn't 0. "@10" proves that more than one digit is accepted, while "@1x" proves that
// nothing may follow the number.
TEST(AboutCard, KnownByItsServiceAtAnyMajorVersion) {
    struct Case {
        std::string_view service;
        bool about;
    };
    const Case cases[] = {
        {"ConnectionZAbout@1", true},    {"ConnectionZAbout@2", true},   {"ConnectionZAbout@10", true},
        {"ConnectionZAbout@0", false},   {"ConnectionZAbout@", false},   {"ConnectionZAbout", false},
        {"ConnectionZAbout@1x", false},  {"ConnectionZAboutX@1", false}, {"connectionzabout@1", false},
        {"ConnectionTrakt@1", false},    {"", false},
    };
    for (const Case& c : cases) {
        // Adds the service name to a failure message, since every case fails on the same line.
        SCOPED_TRACE(c.service);
        EXPECT_EQ(about_page::is_about_card(c.service), c.about);
    }
}

// Places count from 0 and -1 means that no card matches. In the last case both places 1 and 2
// match and the lower one wins.
TEST(AboutCard, ItsPlaceInTheFullList) {
    struct Case {
        const char* what;
        std::vector<std::string_view> services;
        int place;
    };
    const Case cases[] = {
        {"no cards", {}, -1},
        {"no About card", {"ConnectionTrakt@1", "ConnectionPlex@1"}, -1},
        {"last of several", {"ConnectionNortaAccount@1", "ConnectionTrakt@1", "ConnectionZAbout@1"}, 2},
        {"first", {"ConnectionZAbout@1", "ConnectionTrakt@1"}, 0},
        {"named twice: the first", {"ConnectionTrakt@1", "ConnectionZAbout@1", "ConnectionZAbout@2"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(about_page::about_card_place(c.services), c.place);
    }
}

// Rows count from 0, so only row 0 goes without the line.
TEST(AboutModules, EveryRowButTheFirstHasTheHairline) {
    EXPECT_FALSE(about_page::module_row_divider(0));
    EXPECT_TRUE(about_page::module_row_divider(1));
    EXPECT_TRUE(about_page::module_row_divider(2));
}

} // namespace nortavine::desktop::about_page_test
