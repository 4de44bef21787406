// The appearance page: the card sizes and their labels, which choice shows as current, which
// choice is sent (never the current value, never the one just sent and not yet applied, never a
// row outside the list), the notice, and the heights and widths of the groups and the page.
#include "screens/settings/core/appearance_page.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace nortavine::desktop::appearance_page_test {
namespace {

namespace look = appearance_page;

// Calls the appearance page's rule functions directly with plain values and compares what they
// return. Most tests loop over a table of cases and put the case's description or inputs into a
// scoped trace, so a failed expectation names its row. The rows share no state, so they can be
// added or reordered freely. The constant here plays a measurement that is not a number, and the
// last two tests expect it to count as zero instead of spreading into the results.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(AppearanceCardSizes, TheFourSizesInOrderWithTheirLabels) {
    // An assertion that stops the test, because the lines below index four entries and would read
    // past the end of a shorter list.
    ASSERT_EQ(look::kCardSizeIds.size(), 4U);
    EXPECT_EQ(look::kCardSizeIds[0], "extra-small");
    EXPECT_EQ(look::kCardSizeIds[1], "small");
    EXPECT_EQ(look::kCardSizeIds[2], "medium");
    EXPECT_EQ(look::kCardSizeIds[3], "large");

    struct Case {
        const char* id;
        const char* label;
        bool known;
    };
    // An unknown id still gets the label "Large", so the label alone can't tell "large" from
    // "huge"; is_card_size makes that difference. Ids compare exactly: a capital letter or a
    // trailing space makes them unknown.
    const Case cases[] = {
        {"extra-small", "Extra small", true}, {"small", "Small", true}, {"medium", "Medium", true},
        {"large", "Large", true},             {"Small", "Large", false}, {"", "Large", false},
        {"huge", "Large", false},             {"small ", "Large", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(look::card_size_label(c.id), c.label);
        EXPECT_EQ(look::is_card_size(c.id), c.known);
    }
}

TEST(AppearanceCurrent, OnlyTheNamedSkinRowAndTheExactSizeAreMarked) {
    struct SkinCase {
        int row;
        int index;
        int count;
        bool current;
    };
    // Equal numbers are not enough: row 2 at index 2 of a list of 2 is past the end and stays
    // unmarked, as does row 0 at index 0 of an empty list.
    const SkinCase skins[] = {
        {0, 0, 2, true},   {1, 0, 2, false}, {1, 1, 2, true},
        {0, -1, 2, false}, // an index outside the list marks no row
        {2, 2, 2, false},  {0, 0, 0, false}, // an empty list has no current row
    };
    for (const SkinCase& c : skins) {
        SCOPED_TRACE(testing::Message() << c.row << " of " << c.count << " at " << c.index);
        EXPECT_EQ(look::skin_current(c.row, c.index, c.count), c.current);
    }

    struct SizeCase {
        const char* id;
        const char* current;
        bool marked;
    };
    // An empty or unknown current size marks no chip. There is no fallback here, unlike the label,
    // which falls back to "Large".
    const SizeCase sizes[] = {
        {"small", "small", true}, {"small", "Small", false}, {"medium", "", false},
        {"large", "large ", false}, {"medium", "medium", true},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.id << " / '" << c.current << "'");
        EXPECT_EQ(look::card_size_current(c.id, c.current), c.marked);
    }
}

TEST(AppearanceChoices, OnlyAChangeFromTheValueLastAskedForIsSent) {
    struct SkinCase {
        const char* what;
        int row;
        int count;
        int index;
        int pending;
        bool sent;
    };
    // An index or pending of -1 means none. A pending row takes the place of the current one in
    // the comparison: with row 0 shown and row 1 pending, choosing 0 is sent and choosing 1 is
    // not. The range check comes on top, so row 2 of 2 is refused although it differs from the
    // current row.
    const SkinCase skins[] = {
        {"another skin", 1, 2, 0, -1, true},
        {"the current skin", 0, 2, 0, -1, false},
        {"the skin just sent", 1, 2, 0, 1, false},
        {"a third skin while one is pending", 2, 3, 0, 1, true},
        {"back to the shown skin while another is on its way", 0, 2, 0, 1, true},
        {"a negative row", -1, 2, 0, -1, false},
        {"a row past the end", 2, 2, 0, -1, false},
        {"any row of an empty list", 0, 0, -1, -1, false},
        {"a row while the settings name none", 0, 2, -1, -1, true},
    };
    for (const SkinCase& c : skins) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(look::send_skin(c.row, c.count, c.index, c.pending), c.sent);
    }

    struct SizeCase {
        const char* id;
        const char* current;
        const char* pending;
        bool sent;
    };
    // The same rule with text, where an empty pending means nothing is on its way. The id must
    // also be one of the known sizes, so "Small" is refused although it differs from "medium".
    const SizeCase sizes[] = {
        {"small", "medium", "", true},   {"medium", "medium", "", false}, {"small", "medium", "small", false},
        {"large", "medium", "small", true}, {"medium", "medium", "small", true}, // back to the shown size
        {"Small", "medium", "", false}, {"", "medium", "", false},
        {"small", "", "", true}, // nothing marked yet: any size is a change
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(testing::Message() << c.id << " current '" << c.current << "' pending '" << c.pending << "'");
        EXPECT_EQ(look::send_card_size(c.id, c.current, c.pending), c.sent);
    }

    struct ModeCase {
        bool full_screen;
        bool current;
        int pending;
        bool sent;
    };
    // Pending is a number here because a bool has no room for "none": 0 is nothing pending, 1 the
    // window, 2 full screen. With 0 the choice is compared with the current mode, otherwise with
    // the pending one.
    const ModeCase modes[] = {
        {true, false, 0, true},  {false, false, 0, false}, {true, true, 0, false},
        {true, false, 2, false}, // "Full screen" twice before the settings follow
        {false, true, 1, false}, // "Window" twice from full screen
        {false, false, 2, true}, // back to the window while full screen is on its way
        {true, false, 1, true},
    };
    for (const ModeCase& c : modes) {
        SCOPED_TRACE(testing::Message() << c.full_screen << " current " << c.current << " pending " << c.pending);
        EXPECT_EQ(look::send_display_mode(c.full_screen, c.current, c.pending), c.sent);
    }
}

TEST(AppearanceNotice, ShownOnlyWithoutTheSettingsModule) {
    // The argument says whether the Settings module is there; an empty text means there is no
    // notice to show.
    EXPECT_EQ(look::notice_text(true), "");
    EXPECT_EQ(look::notice_text(false), "Install the Settings module to remember these choices.");
}

TEST(AppearanceSizes, GroupsCardAndPage) {
    struct GroupCase {
        const char* what;
        bool stacked;
        double text;
        double choices;
        double height;
    };
    // Side by side, the taller column counts, with 14 above and below and a minimum of 64: 14 + 42
    // + 14 = 70, while two empty columns would give 28 and are raised to 64. Stacked, both heights
    // add up with 12 between them, so 36 and 42 give 118.
    const GroupCase groups[] = {
        {"short texts beside 42-high chips", false, 36, 42, 70},
        {"no choices at all", false, 36, 0, 64},
        {"nothing measured yet", false, 0, 0, 64},
        {"help wrapped onto three lines", false, 80, 42, 108},
        {"a measurement that is not a number", false, kNaN, 42, 70},
        {"stacked: texts, 12, chips", true, 36, 42, 14 + 36 + 12 + 42 + 14},
        {"stacked, chips on two lines", true, 54, 92, 14 + 54 + 12 + 92 + 14},
    };
    for (const GroupCase& c : groups) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(look::choice_group_height(c.stacked, c.text, c.choices), c.height);
    }

    // The card-size group has no minimum: 16 + heading block + 12 + chips + 16.
    EXPECT_DOUBLE_EQ(look::card_size_group_height(35, 42), 121);
    // Only the fixed parts remain: 16 + 12 + 16 = 44.
    EXPECT_DOUBLE_EQ(look::card_size_group_height(0, 0), 44);
    EXPECT_DOUBLE_EQ(look::card_height(70, 70, 121), 6 + 70 + 70 + 121 + 6);
    // The notice height of 18 is ignored while the flag is false; with the flag it adds its own
    // height and a gap of 10.
    EXPECT_DOUBLE_EQ(look::page_height(273, false, 18), 273);
    EXPECT_DOUBLE_EQ(look::page_height(273, true, 18), 273 + 10 + 18);
}

TEST(AppearanceSizes, ChoicesBesideTheTextsWhileTheTextsHaveRoomElseUnderThem) {
    struct Case {
        const char* what;
        double preferred;
        double group;
        look::ChoiceGroupLayout layout;
    };
    // The expected layout reads: stacked, width of the texts, left edge of the choices, width of
    // the choices. At 460 the columns share 396, so choices of 256 leave the texts exactly 140 and
    // stay beside them; 257 would leave 139, so they move below and both take 460 - 40 = 420. A
    // group of 30 is narrower than the paddings, and its width stops at 0 instead of going
    // negative.
    const Case cases[] = {
        // 900 wide: the two columns share 900 - 40 - 24 = 836; the choices end 20 from the right.
        {"a wide page", 226, 900, {false, 610, 654, 226}},
        {"the top-bar window's 460", 226, 460, {false, 170, 214, 226}},
        {"just room for the texts' 140", 256, 460, {false, 140, 184, 256}},
        {"one pixel more", 257, 460, {true, 420, 20, 420}},
        {"the sidebar window's 212", 226, 212, {true, 172, 20, 172}},
        {"a page narrower than the paddings", 226, 30, {true, 0, 20, 0}},
        {"nothing measured", kNaN, 900, {false, 836, 880, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(look::choice_group_layout(c.preferred, c.group), c.layout);
    }
}

} // namespace nortavine::desktop::appearance_page_test
