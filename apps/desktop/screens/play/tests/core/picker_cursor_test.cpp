/*
 * Checks how the source picker's cursor moves, which cell takes the focus, how far the list
 * scrolls and what the on-screen keyboard's answer does to the link field. The cursor is a row and
 * a column; the row just after the last source is the action row, holding the link field, Play
 * link and Open file. Key handling yields a new cursor, and the focus lookup turns that cursor
 * into a cell or into none. The number of rows is passed with every call, so the same cursor can
 * mean another cell once sources arrive.
 */
#include "screens/play/core/picker_cursor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

// The arrow keys as the text their events carry, shared by the tests below.
const std::u32string kUp = U"\uF700", kDown = U"\uF701", kLeft = U"\uF702", kRight = U"\uF703";

// Runs keys from the start of the cursor and gives where it ends with the last key's outcome.
PickerKeyOutcome run(std::vector<std::u32string> keys, int rows, bool can_download, PickerCursor from = {}) {
    // With no keys the starting cursor comes back with its flags unset.
    PickerKeyOutcome out{from, false, false, false};
    for (const auto& key : keys) {
        // Each key starts from the cursor the one before left, while the flags are replaced, so
        // only the last key's flags are returned.
        out = picker_key_pressed(out.cursor, key, rows, can_download);
    }
    return out;
}

// With 5 rows the sources are 0 to 4 and the action row is 5. A source row has one column, or two
// with downloads; the action row has three. Moving up or down keeps the column but limits it to
// what the new row has: Up from {3, 2} gives {2, 1} with downloads and {2, 0} without.
TEST(PickerCursor, Moves) {
    const struct {
        const char* what;
        std::vector<std::u32string> keys;
        int rows;
        bool download;
        PickerCursor from;
        PickerCursor to;
    } cases[] = {
        {"five Downs reach the action row", {kDown, kDown, kDown, kDown, kDown}, 5, false, {}, {5, 0}},
        {"a sixth Down stays there", {kDown, kDown, kDown, kDown, kDown, kDown}, 5, false, {}, {5, 0}},
        {"Up from the action row returns to the last row", {kUp}, 5, false, {5, 0}, {4, 0}},
        {"Up on the first row stays", {kUp}, 5, false, {}, {0, 0}},
        {"Right on a row reaches its Download", {kRight}, 3, true, {1, 0}, {1, 1}},
        {"Right again stays on Download", {kRight, kRight}, 3, true, {1, 0}, {1, 1}},
        {"Left returns to the row", {kRight, kLeft}, 3, true, {1, 0}, {1, 0}},
        {"without downloads Right stays on the row", {kRight}, 3, false, {1, 0}, {1, 0}},
        {"the action row: Right twice reaches Open file", {kRight, kRight}, 3, true, {3, 0}, {3, 2}},
        {"a third Right stays", {kRight, kRight, kRight}, 3, true, {3, 0}, {3, 2}},
        {"Up from Open file lands on the last row's Download", {kUp}, 3, true, {3, 2}, {2, 1}},
        {"or on the row itself without downloads", {kUp}, 3, false, {3, 2}, {2, 0}},
        {"Down from a Download lands on Play link", {kDown}, 3, true, {2, 1}, {3, 1}},
        {"Tab moves nothing", {U"\t"}, 3, true, {1, 1}, {1, 1}},
        {"Back-Tab moves nothing", {U"\x19"}, 3, true, {1, 1}, {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.keys, c.rows, c.download, c.from).cursor, c.to) << c.what;
    }
}

// The flags after the cursor say that the key was taken, that the picker closes, and that the link
// field should get the focus. Return and Space are not taken, so the focused cell can act on them
// itself.
TEST(PickerCursor, KeysTakenClosingAndTheEmptyList) {
    // Without rows the action row is row 0, so Down on {0, 0} can't change the cursor and no move
    // would bring the focus to the field; the last flag asks for it instead. With one row the
    // cursor does move, to {1, 0}, and the flag stays unset.
    const struct {
        const char* what;
        std::u32string key;
        int rows;
        PickerCursor from;
        PickerKeyOutcome out;
    } cases[] = {
        {"Escape closes", U"\x1b", 3, {1, 0}, {{1, 0}, true, true, false}},
        {"Back closes", U"\uF748", 3, {1, 0}, {{1, 0}, true, true, false}},
        {"Return is left to the cell", U"\n", 3, {1, 0}, {{1, 0}, false, false, false}},
        {"Space is left to the cell", U" ", 3, {1, 0}, {{1, 0}, false, false, false}},
        {"letters go on", U"a", 3, {1, 0}, {{1, 0}, false, false, false}},
        {"no rows: Down on the link field focuses it", kDown, 0, {0, 0}, {{0, 0}, true, false, true}},
        {"no rows: Down on Play link does nothing visible", kDown, 0, {0, 1}, {{0, 1}, true, false, false}},
        {"rows: Down onto the link field does not call for it", kDown, 1, {0, 0}, {{1, 0}, true, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picker_key_pressed(c.from, c.key, c.rows, true), c.out) << c.what;
    }
}

TEST(PickerCursor, FocusFollowsTheCursor) {
    using C = PickerCell;
    // The three flags are: keys rather than the pointer in use, the keyboard open over the picker,
    // and the link being typed. A cell gets the focus only with the first set and the other two
    // clear, so sources that arrive late can't pull it away from someone typing.
    const PickerFocusContext keys{true, false, false};
    const struct {
        const char* what;
        PickerCursor cursor;
        int rows;
        bool download;
        PickerFocusContext context;
        std::optional<PickerCellAt> cell;
    } cases[] = {
        {"a source row", {2, 0}, 5, false, keys, PickerCellAt{C::Source, 2}},
        {"its Download", {2, 1}, 5, true, keys, PickerCellAt{C::Download, 2}},
        {"the link field", {5, 0}, 5, false, keys, PickerCellAt{C::LinkField, 0}},
        {"Play link", {5, 1}, 5, false, keys, PickerCellAt{C::PlayLink, 0}},
        {"Open file", {5, 2}, 5, false, keys, PickerCellAt{C::OpenFile, 0}},
        {"loading, no rows: the link field", {0, 0}, 0, false, keys, PickerCellAt{C::LinkField, 0}},
        {"rows arrive under the cursor: the first row", {0, 0}, 3, false, keys, PickerCellAt{C::Source, 0}},
        {"a column that rows made meaningless: no cell", {0, 2}, 3, true, keys, std::nullopt},
        {"a Download column without downloads: no cell", {0, 1}, 3, false, keys, std::nullopt},
        {"the pointer in use: no cell takes the focus", {0, 0}, 3, false, {false, false, false}, std::nullopt},
        {"the keyboard open over the picker: rows arriving take nothing", {0, 0}, 3, false, {true, true, false},
         std::nullopt},
        {"the link being typed: rows arriving take nothing", {0, 0}, 3, false, {true, false, true}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picker_focus_cell(c.cursor, c.rows, c.download, c.context), c.cell) << c.what;
    }
}

TEST(PickerCursor, AFinishedDownloadsRowHasNoDownloadButton) {
    using C = PickerCell;
    // Row 0 is a finished download; rows 1 and 2 can be downloaded.
    const PickerDownloads downloads{false, true, true};
    // The column is not remembered: Up from {1, 1} is cut to {0, 0} because row 0 has no button,
    // and Down from there gives {1, 0}, not {1, 1}.
    const struct {
        const char* what;
        std::vector<std::u32string> keys;
        PickerCursor from;
        PickerCursor to;
    } moves[] = {
        {"Right on the download's row stays on it", {kRight}, {0, 0}, {0, 0}},
        {"Right on the next row reaches its Download", {kRight}, {1, 0}, {1, 1}},
        {"Up from a Download onto the download's row lands on the row", {kUp}, {1, 1}, {0, 0}},
        {"Down from there keeps to the rows", {kUp, kDown}, {1, 1}, {1, 0}},
        {"Up from Open file onto a row with a Download", {kUp}, {3, 2}, {2, 1}},
    };
    for (const auto& c : moves) {
        // The keys are run here rather than by the helper above, which takes one download flag for
        // all rows.
        PickerKeyOutcome out{c.from, false, false, false};
        for (const auto& key : c.keys) out = picker_key_pressed(out.cursor, key, 3, downloads);
        EXPECT_EQ(out.cursor, c.to) << c.what;
    }
    EXPECT_EQ(picker_column_count(0, 3, downloads), 1);
    EXPECT_EQ(picker_column_count(1, 3, downloads), 2);
    EXPECT_EQ(picker_column_count(3, 3, downloads), 3);
    const PickerFocusContext keys{true, false, false};
    EXPECT_EQ(picker_focus_cell({0, 1}, 3, downloads, keys), std::nullopt);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(picker_focus_cell({2, 1}, 3, downloads, keys), (PickerCellAt{C::Download, 2}));
    // A row past the flags (rows that arrived after them) has none.
    EXPECT_EQ(picker_cell({3, 1}, 4, downloads), std::nullopt);
}

// Item positions are on the same scale as the list's top and already include the offset. An item
// at 460, 80 high, ends at 540, which is 40 below the list's bottom at 500, so the offset goes
// from 0 to -40. The result stays between 0 and list height minus content height; for content of
// 300 that would be +100, so the limit is 0 and nothing scrolls.
TEST(PickerCursor, ScrollIntoView) {
    // The list: top 100, 400 high; content 1000 high (offset from 0 down to -600).
    const struct {
        const char* what;
        double offset, top, height, content;
        double want;
    } cases[] = {
        {"fully visible: no scroll", -100, 200, 80, 1000, -100},
        {"above: its top meets the list's top", -300, 60, 80, 1000, -260},
        {"above, never past the top", -20, 0, 80, 1000, 0},
        {"partly below: its bottom meets the list's bottom", 0, 460, 80, 1000, -40},
        {"far below: stops at the end of the content", -550, 900, 80, 1000, -600},
        {"content shorter than the list: the action row below scrolls nothing", 0, 520, 42, 300, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(picker_scroll(c.offset, c.top, c.height, 100, 400, c.content), c.want) << c.what;
    }
}

// An answer counts only if its request number is the one the field waits for. Equal numbers are
// not enough, as -1 on both sides means no request. A matching answer plays the link if confirmed
// and otherwise just returns the focus to the field.
TEST(PickerCursor, KeyboardAnswersForTheLinkField) {
    EXPECT_EQ(link_field_answer(4, 4, true), LinkAnswer::Play);
    EXPECT_EQ(link_field_answer(4, 4, false), LinkAnswer::Refocus);
    EXPECT_EQ(link_field_answer(4, 5, true), LinkAnswer::Ignore) << "another field opened a request since";
    EXPECT_EQ(link_field_answer(-1, -1, true), LinkAnswer::Ignore) << "no request waiting";
}

} // namespace
} // namespace nortavine::desktop
