// The search page's rules: the column's width, the list's heading and icon, the rows' room and
// scroll, the focus when its suggestion row is gone, and the field's reading of an ended entry.
#include "screens/search/core/search_page.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace nortavine::desktop {
namespace {

// Each comparison with it is false, so a bound written as a plain "less than" can let it through.
// The tables therefore expect a definite number for it.
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();
// Adding the first suggestion row, 7, to this count would overflow an int, so a rule has to
// compare without that sum.
constexpr int kMostRows = std::numeric_limits<int>::max();

// The width is 24 % of the page held between 260 and 360: 1250 gives 300, while 1000 gives 240 and
// is raised to 260. The share itself counts only for pages from about 1083 to 1500 wide. An
// infinite width lands on the ceiling, NaN on the floor.
TEST(SearchPage, ColumnWidth) {
    struct Case {
        const char* what;
        double page_width;
        double expected;
    };
    const Case cases[] = {
        {"24 % of 1000 is below the floor", 1000, 260},
        {"1250 gives 300", 1250, 300},
        {"24 % of 2000 is above the ceiling", 2000, 360},
        {"a narrow host", 612, 260},
        {"no width", 0, 260},
        {"a width that is not a number", kNotANumber, 260},
        {"an endless width", std::numeric_limits<double>::infinity(), 360},
    };
    for (const Case& c : cases) {
        // All cases share the same check, so the trace is what names the failing one.
        SCOPED_TRACE(c.what);
        // Compares within a few units in the last place, since 0.24 has no exact binary form.
        EXPECT_DOUBLE_EQ(search_column_width(c.page_width), c.expected);
    }
}

// The three answers hang on one question, whether the query is empty, and must switch together.
// Otherwise recent searches could stand under the heading for suggestions.
TEST(SearchPage, HeadingAndIconFollowTheExactQuery) {
    struct Case {
        const char* query;
        bool recent;
        const char* heading;
        const char* icon;
    };
    const Case cases[] = {
        {"", true, "RECENT SEARCHES", "search"},
        {" ", false, "SUGGESTIONS", "play"}, // one blank is a query: nothing is trimmed
        {"a", false, "SUGGESTIONS", "play"},
        {"\t", false, "SUGGESTIONS", "play"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("query \"") + c.query + "\"");
        EXPECT_EQ(search_lists_recent(c.query), c.recent);
        EXPECT_EQ(search_list_heading(c.query), c.heading);
        EXPECT_EQ(search_row_icon(c.query), c.icon);
    }
}

// A row is 40 high with a gap of 4 between rows and none after the last, so n rows take 40n + 4(n
// - 1) and row i begins at 44i. Counts and indexes below zero are read as 0.
TEST(SearchPage, RowsAndTheirRoom) {
    EXPECT_DOUBLE_EQ(search_rows_height(0), 0);
    EXPECT_DOUBLE_EQ(search_rows_height(-3), 0);
    EXPECT_DOUBLE_EQ(search_rows_height(1), 40);
    EXPECT_DOUBLE_EQ(search_rows_height(6), 6 * 40 + 5 * 4);
    EXPECT_DOUBLE_EQ(search_row_top(0), 0);
    EXPECT_DOUBLE_EQ(search_row_top(3), 132);
    EXPECT_DOUBLE_EQ(search_row_top(-1), 0);

    // The heading (16), its spacing (4) and the bottom gap (24) come off the room first.
    struct Case {
        const char* what;
        double room;
        int count;
        double expected;
    };
    // Rooms written as a sum are the expected view plus the 44 taken off first. A room of 30 would
    // leave -14 and gives 0. The result is also capped by the rows themselves: three rows need 3 *
    // 40 + 2 * 4 = 128, even in an endless room.
    const Case cases[] = {
        {"six rows fit a tall column", 1000, 6, 260},
        {"six rows in 860 x 560 under the top bar: two and a half show", 100 + 44, 6, 100},
        {"just enough for all", 260 + 44, 6, 260},
        {"one short of all", 259 + 44, 6, 259},
        {"no room under the heading", 30, 6, 0},
        {"a room below nothing", -50, 6, 0},
        {"no rows", 500, 0, 0},
        {"a room that is not a number", kNotANumber, 6, 0},
        {"an endless room shows every row", std::numeric_limits<double>::infinity(), 3, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(search_rows_view_height(c.room, c.count), c.expected);
    }
}

// The scroll moves no further than the focused row needs. Row 2 ends at 88 + 40 = 128, so a view
// of 100 at 0 moves to 28. The result stays between 0 and the rows' end less the view, here 260 -
// 100 = 160, which is also where a stale position of 500 lands.
TEST(SearchPage, ScrollKeepsTheFocusedRowInView) {
    // When the view is lower than a row, both edges cannot fit and the top wins: row 3 in a view
    // of 30 gives 132, where lining up the bottoms would give 142 and cut off the row's beginning.
    // An index outside the rows asks for no row, but the position is still brought into range.
    struct Case {
        const char* what;
        double scroll;
        double view;
        int count;
        int index;
        double expected;
    };
    // Six rows: tops 0, 44, 88, 132, 176, 220; the rows end at 260.
    const Case cases[] = {
        {"a row in view moves nothing", 0, 100, 6, 1, 0},
        {"down past the view's bottom: the row's bottom at the view's", 0, 100, 6, 2, 28},
        {"the last row", 0, 100, 6, 5, 160},
        {"back up above the view's top: the row's top at the view's", 160, 100, 6, 1, 44},
        {"the first row goes back to the start", 160, 100, 6, 0, 0},
        {"a view lower than a row shows the row's beginning", 0, 30, 6, 3, 132},
        {"a view higher than the rows never scrolls", 50, 400, 6, 5, 0},
        {"no row named keeps the position", 60, 100, 6, -1, 60},
        {"a row past the end keeps the position", 60, 100, 6, 6, 60},
        {"a position past the rows' end is brought back", 500, 100, 6, -1, 160},
        {"a position that is not a number starts at 0", kNotANumber, 100, 6, -1, 0},
        {"a view that is not a number shows the row's top", 0, kNotANumber, 6, 2, 88},
        {"no rows", 30, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(search_rows_scroll(c.scroll, c.view, c.count, c.index), c.expected);
    }
}

// Suggestion rows start at 7, so the last of n rows is 6 + n. A focus beyond it moves there: row 9
// over two rows goes to 8. With no rows the same sum gives 6, the keyboard's last row, which is
// why a negative count must be read as 0 first. A moved focus also goes to column 0.
TEST(SearchPage, FocusAfterTheRowsChanged) {
    using Target = std::optional<FocusPosition>;
    struct Case {
        const char* what;
        const char* zone;
        FocusPosition at;
        int count;
        // An empty value means no write at all, which differs from writing the same position
        // again.
        Target expected;
    };
    const Case cases[] = {
        {"the focused row is still there", "content", {0, 9, 0}, 3, std::nullopt},
        {"the last row is still there", "content", {0, 7, 0}, 1, std::nullopt},
        {"the list shrank under the focus: its last row", "content", {0, 9, 0}, 2, FocusPosition{0, 8, 0}},
        {"far below a list of one", "content", {0, 30, 0}, 1, FocusPosition{0, 7, 0}},
        {"the list went: the keyboard's last row", "content", {0, 8, 0}, 0, FocusPosition{0, 6, 0}},
        {"a count below nothing is no list", "content", {0, 7, 0}, -4, FocusPosition{0, 6, 0}},
        {"on the keys nothing moves", "content", {0, 6, 5}, 0, std::nullopt},
        {"on the field nothing moves", "content", {0, -1, 0}, 0, std::nullopt},
        {"a result card of another region stays", "content", {1, 9, 0}, 0, std::nullopt},
        {"the chrome stays", "nav", {0, 9, 0}, 0, std::nullopt},
        {"the zone is compared exactly", "Content", {0, 9, 0}, 0, std::nullopt},
        {"a column other than 0 on a gone row", "content", {0, 9, 2}, 1, FocusPosition{0, 7, 0}},
        {"the most rows there can be", "content", {0, kMostRows, 0}, kMostRows, std::nullopt},
        {"the highest row over fewer rows", "content", {0, kMostRows, 0}, 10, FocusPosition{0, 16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The section is fixed at 0 for the whole table; the two checks after the loop vary it.
        EXPECT_EQ(search_focus_after_rows(c.zone, c.at, 0, c.count), c.expected);
    }
    // The column's own section is the region compared and written.
    EXPECT_EQ(search_focus_after_rows("content", {2, 9, 0}, 2, 1), (Target{FocusPosition{2, 7, 0}}));
    // Row 9 over one row would move if the regions matched, so only the difference between region
    // 0 and section 2 keeps it in place.
    EXPECT_EQ(search_focus_after_rows("content", {0, 9, 0}, 2, 1), std::nullopt);
}

// An ended entry belongs to the field only when the two request numbers match and the field has
// really opened one. Equality alone is not enough: -1 and -1 match, yet nothing was opened. The
// confirmed flag matters only once the entry is the field's own.
TEST(SearchPage, EndedEntryOutcome) {
    struct Case {
        const char* what;
        int own;
        int ended;
        bool confirmed;
        SearchFieldEntry expected;
    };
    const Case cases[] = {
        {"its own, confirmed", 4, 4, true, SearchFieldEntry::Confirmed},
        {"its own, cancelled", 4, 4, false, SearchFieldEntry::Cancelled},
        {"another field's entry", 4, 5, true, SearchFieldEntry::NotOurs},
        {"an older entry", 4, 3, true, SearchFieldEntry::NotOurs},
        {"the field opened none", -1, -1, true, SearchFieldEntry::NotOurs},
        {"the field opened none, an entry ended", -1, 1, true, SearchFieldEntry::NotOurs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(search_field_entry(c.own, c.ended, c.confirmed), c.expected);
    }
}

// A text is typed only when every character in it can be shown, so "a" followed by a line feed is
// refused whole. Backspace is the one control character with a meaning here. A shortcut overrides
// both: Control with h or with Backspace does nothing in the query.
TEST(SearchPage, KeysTypedOnAKeyboard) {
    struct Case {
        const char* what;
        // One unit per character: U+1D49C is a single unit, while e with a combining accent is
        // two, and both have to pass. Arrow and remote keys can carry private-use characters such
        // as U+F700, which are not controls and need their own refusal.
        std::u32string_view text;
        bool shortcut;
        SearchTypedKey expected;
    };
    const Case cases[] = {
        {"a letter", U"m", false, SearchTypedKey::Type},
        {"h is a letter too", U"h", false, SearchTypedKey::Type},
        {"a capital (Shift)", U"H", false, SearchTypedKey::Type},
        {"a digit", U"7", false, SearchTypedKey::Type},
        {"a blank", U" ", false, SearchTypedKey::Type},
        {"punctuation", U":", false, SearchTypedKey::Type},
        {"an accented letter", U"\u00E9", false, SearchTypedKey::Type},
        {"a letter outside the first plane", U"\U0001D49C", false, SearchTypedKey::Type},
        {"a composed text", U"e\u0301", false, SearchTypedKey::Type},
        {"Backspace", U"\b", false, SearchTypedKey::Delete},
        {"Control+h", U"h", true, SearchTypedKey::Nothing},
        {"Control+Backspace", U"\b", true, SearchTypedKey::Nothing},
        {"no text (a modifier, an arrow on most systems)", U"", false, SearchTypedKey::Nothing},
        {"Return", U"\r", false, SearchTypedKey::Nothing},
        {"Tab", U"\t", false, SearchTypedKey::Nothing},
        {"Escape", U"\x1B", false, SearchTypedKey::Nothing},
        {"Delete", U"\x7F", false, SearchTypedKey::Nothing},
        {"a C1 control", U"\u0085", false, SearchTypedKey::Nothing},
        {"an arrow's text", U"\uF700", false, SearchTypedKey::Nothing},
        {"a remote key's text (F16)", U"\uF713", false, SearchTypedKey::Nothing},
        {"Back", U"\uF748", false, SearchTypedKey::Nothing},
        {"a letter with a control after it", U"a\n", false, SearchTypedKey::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(search_typed_key(c.text, c.shortcut), c.expected);
    }
}

} // namespace
} // namespace nortavine::desktop
