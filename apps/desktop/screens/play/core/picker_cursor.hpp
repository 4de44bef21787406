// The source picker's keyboard cursor: a row and a column over its cells. Rows 0 … n − 1 are the
// sources (column 0 the row, column 1 its Download button while downloads are offered); row n is
// the action row (the link field, "Play link", "Open file…"). Moves clamp and never wrap. The
// cursor is not adjusted when rows arrive or go: the same numbers then name other cells.
//
// Also here: which cell takes the keyboard focus (none while the on-screen keyboard is open over
// the picker or the link field is being typed into), the list's scroll to a focused rectangle,
// and what an answer of the on-screen keyboard does to the link field. Pure functions, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

struct PickerCursor {
    int row = 0;
    int column = 0;
    friend bool operator==(const PickerCursor&, const PickerCursor&) = default;
};

// Which source rows have a Download button: row r has one when r is below the list's size and
// its entry is true (a finished download's row has none). `can_download` alone gives every row
// one, or none.
using PickerDownloads = std::vector<bool>;

// Columns of `row` with `rows` source rows: 3 on the action row; 2 for a row with a Download
// button, else 1.
int picker_column_count(int row, int rows, const PickerDownloads& downloads);
int picker_column_count(int row, int rows, bool can_download);

struct PickerKeyOutcome {
    PickerCursor cursor;
    bool accepted = false;
    bool close = false;            // the picker asks to close
    bool focus_link_field = false; // no rows: Down shows the focus and puts it on the link field
    friend bool operator==(const PickerKeyOutcome&, const PickerKeyOutcome&) = default;
};

// A key that no cell took (cells take Return and Space themselves): Escape and Back close, the
// arrows move, Tab and Back-Tab are taken and do nothing, anything else goes on.
// Up and Down onto a row without a Download button bring a cursor on a Download button back to the
// row.
PickerKeyOutcome picker_key_pressed(PickerCursor cursor, std::u32string_view text, int rows,
                                    const PickerDownloads& downloads);
PickerKeyOutcome picker_key_pressed(PickerCursor cursor, std::u32string_view text, int rows, bool can_download);

enum class PickerCell : std::uint8_t {
    Source,
    Download,
    LinkField,
    PlayLink,
    OpenFile
};

struct PickerCellAt {
    PickerCell cell = PickerCell::Source;
    int row = 0; // the source row for Source and Download
    friend bool operator==(const PickerCellAt&, const PickerCellAt&) = default;
};

// The cell under the cursor; none when the cursor names no cell (a column past the row's end
// after rows arrived).
std::optional<PickerCellAt> picker_cell(PickerCursor cursor, int rows, const PickerDownloads& downloads);
std::optional<PickerCellAt> picker_cell(PickerCursor cursor, int rows, bool can_download);

// What else is going on over the picker.
struct PickerFocusContext {
    bool focus_visible = false; // keys are in use (the focus ring shows)
    bool keyboard_open = false; // the on-screen keyboard is open over the picker
    bool link_typing = false;   // the link field is being typed into
};

// The cell that takes the keyboard focus as the cursor or the rows change: the current cell,
// only while keys are in use, and never while the keyboard is open or the link field is being
// typed into (a row arriving then must not pull the focus away).
std::optional<PickerCellAt> picker_focus_cell(PickerCursor cursor, int rows, const PickerDownloads& downloads,
                                              const PickerFocusContext& context);
std::optional<PickerCellAt> picker_focus_cell(PickerCursor cursor, int rows, bool can_download,
                                              const PickerFocusContext& context);

// The list's vertical offset after a focused rectangle (`top`, `height`, window coordinates) is
// published: scrolled so the rectangle is inside the list (`list_top`, `list_height`) with no
// margin, never past either end of the content (`content_height`). 0 is the top; scrolled down is
// negative.
double picker_scroll(double offset, double top, double height, double list_top, double list_height,
                     double content_height);

enum class LinkAnswer : std::uint8_t {
    Ignore,  // not the link field's request, or none is waiting
    Refocus, // cancelled: the focus returns to the link field
    Play,    // confirmed: the link text is replaced and played at once (even when empty)
};

// The on-screen keyboard closed. `link_request`: the request the link field opened (-1 none);
// `latest_request`: the keyboard's newest request number.
LinkAnswer link_field_answer(int link_request, int latest_request, bool accepted);

} // namespace nortavine::desktop
