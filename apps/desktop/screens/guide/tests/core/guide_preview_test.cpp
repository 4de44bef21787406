// The guide preview pane's texts and sizes: the primary action's three labels and the programme
// its Watch names against the preview state and whether a finished programme can be replayed,
// the favourite label, the two-part lines that leave out an empty part with its joiner, the
// status label and its box, and the live progress bar's widths.
#include "screens/guide/core/guide_preview.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace nortavine::desktop {
namespace {

TEST(GuidePreviewActions, PrimaryActionFollowsThePreviewAndTheProgramme) {
    // The selected row has 4 programmes and programme 2 is selected; Watch names `programme`.
    struct Case {
        const char* what;
        bool playing;
        int preview_channel;
        int selected_channel;
        bool finished;
        bool can_replay;
        const char* label;
        int programme;
    };
    const Case cases[] = {
        {"nothing plays", false, -1, 0, false, false, "Watch live", 2},
        {"nothing plays, finished with a replay", false, -1, 0, true, true, "Watch", 2},
        {"nothing plays, finished, no catch-up: the channel live", false, -1, 0, true, false, "Watch live", 4},
        {"the selected channel plays, on now or to come", true, 3, 3, false, false, "Fullscreen", 2},
        {"the selected channel plays, finished with a replay", true, 3, 3, true, true, "Watch", 2},
        {"the selected channel plays, finished, no catch-up", true, 3, 3, true, false, "Fullscreen", 4},
        {"another channel plays", true, 3, 4, false, false, "Watch live", 2},
        {"another channel plays, finished with a replay", true, 3, 4, true, true, "Watch", 2},
        {"another channel plays, finished, no catch-up", true, 3, 4, true, false, "Watch live", 4},
        {"a replay of a programme on now changes nothing", false, -1, 0, false, true, "Watch live", 2},
        {"the index matches but no preview plays", false, 3, 3, false, false, "Watch live", 2},
        {"the playing channel is not listed", true, -1, -1, false, false, "Watch live", 2},
        {"first channel plays and is selected", true, 0, 0, false, false, "Fullscreen", 2},
    };
    for (const Case& c : cases) {
        const GuidePrimaryAction action =
            guide_primary_action(c.playing, c.preview_channel, c.selected_channel, 2, 4, c.finished, c.can_replay);
        EXPECT_EQ(action.label, c.label) << c.what;
        EXPECT_EQ(action.programme, c.programme) << c.what;
    }
    // A preview whose stream ended or failed offers its channel live again, never Fullscreen; a
    // replay stays a replay.
    EXPECT_EQ(guide_primary_action(true, 3, 3, 2, 4, false, false, true), (GuidePrimaryAction{"Watch live", 2}));
    EXPECT_EQ(guide_primary_action(true, 3, 3, 2, 4, true, false, true), (GuidePrimaryAction{"Watch live", 4}));
    EXPECT_EQ(guide_primary_action(true, 3, 3, 2, 4, true, true, true), (GuidePrimaryAction{"Watch", 2}));
    // A row without programmes (its placeholder cell selected) names index 0 for the channel.
    EXPECT_EQ(guide_primary_action(false, -1, 0, 0, 0, true, false), (GuidePrimaryAction{"Watch live", 0}));
}

TEST(GuidePreviewActions, FavouriteLabel) {
    EXPECT_EQ(guide_favourite_label(true), "Favourite");
    EXPECT_EQ(guide_favourite_label(false), "Add to favourites");
}

TEST(GuidePreviewInfo, TwoPartLinesLeaveOutTheOptionalPart) {
    struct Case {
        const char* what;
        const char* first;
        const char* second;
        const char* channel_line;
        const char* time_line;
    };
    // The channel line's optional part is the first (the number); the time line's the second
    // (the category).
    const Case cases[] = {
        {"both present", "101", "News 24", "101  \u00B7  News 24", "101  \u00B7  News 24"},
        {"first empty", "", "News 24", "News 24", "  \u00B7  News 24"},
        {"second empty", "101", "", "101  \u00B7  ", "101"},
        {"both empty", "", "", "", ""},
        {"spaces count as present", " ", " ", "   \u00B7   ", "   \u00B7   "},
        {"no guide information", "", "No guide information", "No guide information",
         "  \u00B7  No guide information"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(guide_channel_line(c.first, c.second), c.channel_line) << c.what;
        EXPECT_EQ(guide_time_line(c.first, c.second), c.time_line) << c.what;
    }
    EXPECT_EQ(guide_time_line("20:00 \u2013 21:00", "Sports"), "20:00 \u2013 21:00  \u00B7  Sports");
    EXPECT_EQ(guide_time_line("Mon 23:30 \u2013 00:30", ""), "Mon 23:30 \u2013 00:30");
}

TEST(GuidePreviewStatus, MarkAndBox) {
    EXPECT_EQ(guide_preview_status_text("News 24"), "\u25CF News 24");
    EXPECT_EQ(guide_preview_status_text(""), "\u25CF ");

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double text_width;
        double box;
        double text;
    };
    const Case cases[] = {
        {0, 20, 0},       {12.5, 32.5, 12.5}, {379, 399, 379}, {380, 400, 380},
        {381, 400, 380},  {2000, 400, 380},   {-5, 20, 0},     {nan, 20, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(guide_preview_status_box_width(c.text_width), c.box) << c.text_width;
        EXPECT_DOUBLE_EQ(guide_preview_status_text_width(c.text_width), c.text) << c.text_width;
    }
}

TEST(GuidePreviewLive, ProgressTrackAndFill) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double column;
        double fraction;
        double track;
        double fill;
    };
    const Case cases[] = {
        {"a wide column stops at 360", 1000, 0.5, 360, 180},
        {"a narrow column gives its width", 300, 0.25, 300, 75},
        {"just begun", 500, 0, 360, 0},
        {"nearly over", 360, 0.999, 360, 359.64},
        {"no column", 0, 0.5, 0, 0},
        {"a negative width", -10, 0.5, 0, 0},
        {"a width that is not a number", nan, 0.5, 0, 0},
        {"an unbounded column", inf, 0.5, 360, 180},
        {"a fraction past the end", 360, 1.7, 360, 360},
        {"a negative fraction", 360, -0.2, 360, 0},
        {"a fraction that is not a number", 360, nan, 360, 0},
    };
    for (const Case& c : cases) {
        const double track = guide_progress_track_width(c.column);
        EXPECT_DOUBLE_EQ(track, c.track) << c.what;
        EXPECT_NEAR(guide_progress_fill_width(track, c.fraction), c.fill, 1e-9) << c.what;
    }
}

// A narrow window: the actions give up their labels from the last one until the row fits.
TEST(GuidePreviewActions, ANarrowColumnShowsTheLastActionsAsIcons) {
    const double widths[3] = {148, 150, 190}; // "Watch live", "From start", "Add to favourites"
    struct Case {
        const char* what;
        double available;
        int icons;
    };
    const Case cases[] = {
        {"a wide column: every label", 900, 0},
        {"exactly the full row", 148 + 150 + 190 + 20, 0},
        {"a pixel short: the favourite's star alone", 148 + 150 + 190 + 19, 1},
        {"the favourite as a star", 148 + 150 + 42 + 20, 1},
        {"the 860 window's column: the last two", 320, 2},
        {"narrower still: all three", 250, 3},
        {"no column at all", 0, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(guide_actions_icon_only(widths, 42, c.available), c.icons) << c.what;
}

} // namespace
} // namespace nortavine::desktop
