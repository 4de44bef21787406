// The guide grid's looks: a programme cell's fill and edge in every state that matters, the on-now
// bar's width with bad fractions, the tile marked while its channel plays in the preview, and the
// row the channel list brings in for a focus position.
#include "screens/guide/core/guide_grid.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

TEST(GuideGrid, CellLookFollowsTheFirstMatchingRule) {
    using F = GuideCellFill;
    using E = GuideCellEdge;
    struct Case {
        std::string name;
        GuideCellState state;
        GuideCellLook look;
    };
    // Fill and edge are decided apart. Pointer or ring strengthens the accent of a programme on
    // now, while a selection changes only the edge; the ring alone leaves a coming cell's fill as
    // it is. The last number is the edge's width: 1 at rest, 1.5 selected, 2 for the ring.
    const std::vector<Case> cases{
        {"still to come", {}, {F::Coming, E::Rest, 1}},
        {"finished", {.finished = true}, {F::Finished, E::Rest, 1}},
        {"finished under the pointer", {.finished = true, .hovered = true}, {F::Hovered, E::Rest, 1}},
        {"on now", {.on_air = true}, {F::Accent, E::Rest, 1}},
        {"on now under the pointer", {.on_air = true, .hovered = true}, {F::AccentStrong, E::Rest, 1}},
        {"on now with the keys", {.on_air = true, .ring = true}, {F::AccentStrong, E::Ring, 2}},
        {"on now, selected by a click (no ring)", {.on_air = true, .selected = true}, {F::Accent, E::Selected, 1.5}},
        {"the ring wins over the selection", {.ring = true, .selected = true}, {F::Coming, E::Ring, 2}},
        {"selected, finished", {.finished = true, .selected = true}, {F::Finished, E::Selected, 1.5}},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which case
        // failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guide_cell_look(c.state), c.look);
    }
}

TEST(GuideGrid, ProgressBarStaysInsideTheCell) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double width;
        double progress;
        double expected;
    };
    // A finite fraction is clamped to 0..1, so 1.7 fills all 300. An infinite one counts as no
    // progress, not as full, which a plain clamp would get wrong. A negative or NaN width gives 0,
    // and a 6 px cell still gets its exact half, with no minimum width.
    for (const Case& c : std::vector<Case>{{300, 0.5, 150}, {300, 0, 0}, {300, 1, 300}, {300, 1.7, 300}, {300, -0.2, 0},
                                           {300, nan, 0}, {300, inf, 0}, {6, 0.5, 3}, {-4, 0.5, 0}, {nan, 0.5, 0}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.progress);
        // NaN equals nothing, itself included, so a NaN that leaks through the calculation fails
        // here.
        EXPECT_DOUBLE_EQ(guide_progress_width(c.width, c.progress), c.expected);
    }
}

TEST(GuideGrid, TimeMarksThinOutOnlyWhenTheirLabelsWouldMeet) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double spacing;
        double widest;
        int stride;
    };
    // A label needs its own width plus an 8 px gap, and the stride is how many marks it takes to
    // make that room. 34 + 8 = 42 fits a spacing of 42 but not 41.9, hence 2; 62 + 8 = 70 over
    // 33.1 is about 2.1, hence 3. A negative or NaN spacing falls back to 1, so the stride never
    // drops to 0.
    for (const Case& c : std::vector<Case>{
             {"a 738 px grid: 60 px apart", 60, 34, 1},
             {"exactly the label and its gap", 42, 34, 1},
             {"a hair short", 41.9, 34, 2},
             {"an 860 px window: 33 px apart", 33.1, 34, 2},
             {"weekday labels in it", 33.1, 62, 3},
             {"a grid narrower than the tile: the axis runs backwards", -5, 34, 1},
             {"nothing measured yet", 60, 0, 1},
             {"not a number", nan, 34, 1},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guide_tick_stride(c.spacing, c.widest), c.stride);
    }
}

TEST(GuideGrid, TileIsMarkedOnlyForTheChannelPlayingInThePreview) {
    // Equal indices are not enough to mark a tile: something must be playing, and since -1 equals
    // -1, a missing channel has to be ruled out as well.
    EXPECT_TRUE(guide_tile_previewing(true, 3, 3));
    EXPECT_FALSE(guide_tile_previewing(true, 3, 2));
    EXPECT_FALSE(guide_tile_previewing(false, 3, 3)); // nothing plays: whatever the channel index says
    EXPECT_FALSE(guide_tile_previewing(true, -1, -1)); // no channel, even for a row without an index
}

TEST(GuideGrid, RowToRevealNamesOnlyProgrammeCellsOfExistingChannels) {
    struct Case {
        bool content;
        int group;
        int row;
        int count;
        int expected;
    };
    // Each refused case breaks one condition and keeps the others valid, so a dropped check shows
    // up as its own failure. Rows count from 0, which makes 1999 the last of 2000, and "no row"
    // has to be -1 because 0 names the first channel.
    for (const Case& c : std::vector<Case>{{true, 3, 1500, 2000, 1500},
                                           {true, 3, 0, 2000, 0},
                                           {true, 3, 2000, 2000, -1}, // past the last channel
                                           {true, 3, -1, 2000, -1},
                                           {true, 3, 0, 0, -1},       // no channels
                                           {true, 2, 5, 2000, -1},    // the time-step buttons
                                           {true, 4, 0, 2000, -1},    // More channels
                                           {false, 3, 5, 2000, -1}}) { // the navigation has the keys
        SCOPED_TRACE(testing::Message() << c.content << " " << c.group << " " << c.row << " of " << c.count);
        EXPECT_EQ(guide_row_to_reveal(c.content, c.group, c.row, c.count), c.expected);
    }
}

} // namespace
} // namespace nortavine::desktop
