#include "frame/core/top_bar_layout.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop {
namespace {

// Sizes close to the real bar's: 48 margins, a 160 wordmark, seven tabs of 575 with their gaps,
// the account button 150 with its label, the report button 135 with its label.
TopBarSizes bar(double width, double tabs = 575) { return {width, 48, 160, tabs, 150, 135}; }

TEST(TopBarLayout, ThingsGiveWayInOrderUntilTheTabsFit) {
    struct Case {
        const char* what;
        TopBarSizes sizes;
        TopBarFit expected;
    };
    const Case cases[] = {
        {"a wide window shows everything", bar(1920), {true, 252, 150, true, 1737, 135}},
        // 1280: tabs end at 827, the report button starts at 1097: 262 of room for the account.
        {"the flexible gap takes the rest", bar(1280), {true, 252, 150, true, 1097, 135}},
        // 1100: room 917 - 8 - 827 = 82: the account label shortens.
        {"the account label gives way first", bar(1100), {true, 252, 82, true, 917, 135}},
        // 1000: with the report label room is -18; without it 69.
        {"then the report label", bar(1000), {true, 252, 69, false, 904, 48}},
        // 860: even without the report label room is -71; without the wordmark 133.
        {"then the wordmark", bar(860), {false, 48, 133, false, 764, 48}},
        {"tabs too many for any row run on", bar(860, 900), {false, 48, 48, false, 764, 48}},
        {"a bar of no width", bar(0), {false, 48, 48, false, -96, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fit_top_bar(c.sizes), c.expected);
    }
}

TEST(TopBarLayout, AButtonNeverNarrowerThanItsIcon) {
    const TopBarFit fit = fit_top_bar({1920, 48, 160, 575, 10, 20});
    EXPECT_EQ(fit.account_width, kTopBarIconButton);
    EXPECT_EQ(fit.bug_width, kTopBarIconButton);
}

} // namespace
} // namespace nortavine::desktop
