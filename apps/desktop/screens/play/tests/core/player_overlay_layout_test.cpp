/*
 * Checks the player overlay's layout arithmetic: the shift of a list, the seek time or volume for
 * a point on a bar, and the lift of the subtitles. The tests pass plain numbers and compare
 * results, so they need no window and share no state. Many inputs are out of range or not finite,
 * and the expected values fix which bound or fallback applies.
 */
#include "screens/play/core/player_overlay_layout.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace nortavine::desktop {
namespace {

struct ListOffsetCase {
    const char* name;
    double list_height;
    int rows;
    int highlight;
    double offset;
};

// The offset is half the list height minus the highlighted row's top and half a row, held between
// the list height minus all rows and 0. With 40 rows at height 560, row 4 gives 280 - 224 - 28 =
// 28, held to 0.
TEST(PlayerOverlayLayout, ListKeepsTheHighlightInTheMiddleWithinItsEnds) {
    // A list 560 high holds ten rows of 56; 40 rows are 2240 high.
    const ListOffsetCase cases[] = {
        {"the second row of a short list stays at rest", 560, 3, 1, 0},
        {"a list whose rows all fit never moves, whatever is highlighted", 560, 10, 9, 0},
        {"near the top it rests at 0", 560, 40, 4, 0},
        {"the first row that would move the list", 560, 40, 5, -28},
        {"row 20 centred: its centre at 280", 560, 40, 20, 280 - 56 * 20 - 28},
        {"the last row sits against the bottom edge", 560, 40, 39, 560 - 2240},
        {"a row past the end stops at the bottom edge too", 560, 40, 45, 560 - 2240},
        {"highlight -1 (an empty menu after Down) rests at 0", 560, 0, -1, 0},
        {"no height: nothing shows, the offset still follows the highlight", 0, 5, 4, -252},
        {"a negative height counts as 0", -30, 5, 4, -252},
        {"an odd height centres on the half pixel", 301, 40, 10, 150.5 - 560 - 28},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(player_list_offset(c.list_height, c.rows, c.highlight), c.offset) << c.name;
    }
}

TEST(PlayerOverlayLayout, SeekBarFillAndTarget) {
    // NaN fails ordered comparisons, so clamping to a range is not enough to catch it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_DOUBLE_EQ(player_seek_fraction(45, 90), 0.5);
    EXPECT_DOUBLE_EQ(player_seek_fraction(95, 90), 1);   // a position past the reported end
    EXPECT_DOUBLE_EQ(player_seek_fraction(-3, 90), 0);
    EXPECT_DOUBLE_EQ(player_seek_fraction(12, 0), 0);    // no length reported
    EXPECT_DOUBLE_EQ(player_seek_fraction(12, inf), 0);
    EXPECT_DOUBLE_EQ(player_seek_fraction(nan, 90), 0);

    // 100 of 400 is a quarter, and a quarter of 90 is 22.5. An empty result means no seek, unlike
    // 0, which seeks to the start.
    EXPECT_EQ(player_seek_target(100, 400, 90), std::optional<double>(22.5));
    EXPECT_EQ(player_seek_target(-20, 400, 90), std::optional<double>(0));    // dragged off the left end
    EXPECT_EQ(player_seek_target(900, 400, 90), std::optional<double>(90));   // and off the right end
    EXPECT_EQ(player_seek_target(100, 400, 0), std::nullopt);                 // nothing to seek in
    EXPECT_EQ(player_seek_target(100, 0, 90), std::nullopt);                  // a bar not laid out yet
    EXPECT_EQ(player_seek_target(100, nan, 90), std::nullopt);
}

// A bar without width gives volume 0, where the seek bar gives no target.
TEST(PlayerOverlayLayout, VolumeBarIsWholeAndHeldWithin) {
    EXPECT_EQ(player_volume_at(0, 80), 0);
    EXPECT_EQ(player_volume_at(20, 80), 25);
    EXPECT_EQ(player_volume_at(52.4, 80), 66); // 65.5 rounds up
    EXPECT_EQ(player_volume_at(200, 80), 100);
    EXPECT_EQ(player_volume_at(-5, 80), 0);
    EXPECT_EQ(player_volume_at(40, 0), 0);
}

// The control bar stands 146 high over the smallest window (860 x 560) and a large one.
TEST(PlayerOverlayLayout, SubtitlesStandJustAboveTheControlBarWhileItShows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // lift is a percentage of the window height and includes a gap of 12 above the bar: 146 + 12 =
    // 158. A bar of 400 would give 412 / 560, about 73.6, so it is held to 50. Without a usable
    // bar the gap goes too, leaving 0.
    const struct {
        const char* name;
        bool shown;
        double bar;
        double window;
        double lift;
    } cases[] = {
        {"the smallest window: 158 of 560", true, 146, 560, 158.0 / 560 * 100},
        {"a large window: 158 of 1080", true, 146, 1080, 158.0 / 1080 * 100},
        {"a tall bar in a low window stops at the middle", true, 400, 560, 50},
        {"hidden: their own place", false, 146, 560, 0},
        {"no bar", true, 0, 560, 0},
        {"a negative bar", true, -20, 560, 0},
        {"no window", true, 146, 0, 0},
        {"a negative window", true, 146, -560, 0},
        {"a bar that is not a number", true, nan, 560, 0},
        {"a window that is not a number", true, 146, nan, 0},
        {"an endless window", true, 146, inf, 0},
        {"an endless bar", true, inf, 560, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(player_subtitle_lift(c.shown, c.bar, c.window), c.lift) << c.name;
    }
}

} // namespace
} // namespace nortavine::desktop
