// The guide preview pane's texts and sizes: the primary action's three labels against the
// preview state, the favourite label, the two-part lines that leave out an empty part with its
// joiner, the status label and its box, and the live progress bar's widths.
#include "screens/guide/core/guide_preview.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace nortavine::desktop {
namespace {

TEST(GuidePreviewActions, PrimaryLabelFollowsThePreviewAndTheProgramme) {
    struct Case {
        const char* what;
        bool playing;
        int preview_channel;
        int selected_channel;
        bool finished;
        const char* label;
    };
    const Case cases[] = {
        {"nothing plays", false, -1, 0, false, "Watch live"},
        {"nothing plays, finished", false, -1, 0, true, "Watch"},
        {"the selected channel plays, on now or to come", true, 3, 3, false, "Fullscreen"},
        {"the selected channel plays, finished programme", true, 3, 3, true, "Watch"},
        {"another channel plays", true, 3, 4, false, "Watch live"},
        {"another channel plays, finished", true, 3, 4, true, "Watch"},
        {"the index matches but no preview plays", false, 3, 3, false, "Watch live"},
        {"the playing channel is not listed", true, -1, -1, false, "Watch live"},
        {"first channel plays and is selected", true, 0, 0, false, "Fullscreen"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guide_primary_action_label(c.playing, c.preview_channel, c.selected_channel, c.finished), c.label)
            << c.what;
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

} // namespace
} // namespace nortavine::desktop
