/*
 * Turns a row and column into moves, cells and focus by arithmetic on the values passed in;
 * nothing is kept between calls. The overloads taking one can_download flag expand it into a
 * per-row list and forward, so each rule is written once. picker_column_count bounds the column
 * for key moves while picker_cell decides on its own what a position names, so a change to a row's
 * width has to be made in both.
 */
#include "screens/play/core/picker_cursor.hpp"

#include "input/core/keys.hpp"

#include <algorithm>

namespace nortavine::desktop {

namespace {

// Every one of `rows` rows with a Download button, or none.
PickerDownloads all_rows(int rows, bool can_download) {
    // A negative count becomes 0 before the cast, which would otherwise turn -1 into an enormous
    // size.
    return PickerDownloads(static_cast<std::size_t>(std::max(rows, 0)), can_download);
}

bool has_download(const PickerDownloads& downloads, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < downloads.size() && downloads[static_cast<std::size_t>(row)];
}

} // namespace

int picker_column_count(int row, int rows, const PickerDownloads& downloads) {
    if (row == rows) {
        return 3;
    }
    return has_download(downloads, row) ? 2 : 1;
}

int picker_column_count(int row, int rows, bool can_download) {
    return picker_column_count(row, rows, all_rows(rows, can_download));
}

PickerKeyOutcome picker_key_pressed(PickerCursor cursor, std::u32string_view text, int rows, bool can_download) {
    return picker_key_pressed(cursor, text, rows, all_rows(rows, can_download));
}

PickerKeyOutcome picker_key_pressed(PickerCursor cursor, std::u32string_view text, int rows,
                                    const PickerDownloads& downloads) {
    rows = std::max(rows, 0);
    const auto key = text.size() == 1 ? key_of_text(text.front()) : std::nullopt;
    PickerKeyOutcome out{cursor, true, false, false};
    const auto clamp_column = [&] {
        // Measures the row moved to, so out.cursor.row must be set before the call. Up from column
        // 2 of the action row gives min(2, 2 - 1) = 1 over a row with a button, and 0 over one
        // without.
        out.cursor.column = std::min(out.cursor.column, picker_column_count(out.cursor.row, rows, downloads) - 1);
    };
    // Key::Menu stands in for text that is no key: it has no case here, so both reach the default
    // and go on with the cursor unchanged.
    switch (key.value_or(Key::Menu)) {
    case Key::Escape:
    case Key::Back:
        out.close = true;
        return out;
    case Key::Up:
        out.cursor.row = std::max(cursor.row - 1, 0);
        clamp_column();
        return out;
    case Key::Down:
        // The limit is rows, not rows - 1, since the action row follows the last source: with 3
        // sources Down stops at row 3.
        out.cursor.row = std::min(cursor.row + 1, rows);
        clamp_column();
        out.focus_link_field = rows == 0 && out.cursor.column == 0;
        return out;
    case Key::Left:
        out.cursor.column = std::max(cursor.column - 1, 0);
        return out;
    case Key::Right:
        out.cursor.column = std::min(cursor.column + 1, picker_column_count(cursor.row, rows, downloads) - 1);
        return out;
    case Key::Tab:
    case Key::Backtab:
        return out;
    default:
        out.accepted = false;
        return out;
    }
}

std::optional<PickerCellAt> picker_cell(PickerCursor cursor, int rows, bool can_download) {
    return picker_cell(cursor, rows, all_rows(rows, can_download));
}

std::optional<PickerCellAt> picker_cell(PickerCursor cursor, int rows, const PickerDownloads& downloads) {
    if (cursor.row < 0 || cursor.column < 0 || cursor.row > rows) {
        return std::nullopt;
    }
    if (cursor.row == rows) {
        switch (cursor.column) {
        case 0:
            return PickerCellAt{PickerCell::LinkField, 0};
        case 1:
            return PickerCellAt{PickerCell::PlayLink, 0};
        case 2:
            return PickerCellAt{PickerCell::OpenFile, 0};
        default:
            return std::nullopt;
        }
    }
    if (cursor.column == 0) {
        return PickerCellAt{PickerCell::Source, cursor.row};
    }
    if (cursor.column == 1 && has_download(downloads, cursor.row)) {
        return PickerCellAt{PickerCell::Download, cursor.row};
    }
    return std::nullopt;
}

std::optional<PickerCellAt> picker_focus_cell(PickerCursor cursor, int rows, bool can_download,
                                              const PickerFocusContext& context) {
    return picker_focus_cell(cursor, rows, all_rows(rows, can_download), context);
}

std::optional<PickerCellAt> picker_focus_cell(PickerCursor cursor, int rows, const PickerDownloads& downloads,
                                              const PickerFocusContext& context) {
    if (!context.focus_visible || context.keyboard_open || context.link_typing) {
        return std::nullopt;
    }
    return picker_cell(cursor, rows, downloads);
}

double picker_scroll(double offset, double top, double height, double list_top, double list_height,
                     double content_height) {
    if (top < list_top) {
        // Offsets are zero or negative, so revealing something above adds the gap: -120 with the
        // rectangle 30 above the list gives -90.
        return std::min(offset + (list_top - top), 0.0);
    }
    if (top + height > list_top + list_height) {
        // Content shorter than the list never scrolls down.
        const double end = std::min(list_height - content_height, 0.0);
        // A rectangle at 480, 60 high, in a list at 100, 400 high, overshoots by 40, so offset 0
        // becomes -40; with content 420 high the end is -20 and the scroll stops there.
        return std::max(offset - (top + height - list_top - list_height), end);
    }
    return offset;
}

LinkAnswer link_field_answer(int link_request, int latest_request, bool accepted) {
    // The negative test is needed by itself: with both numbers at -1 the comparison alone would
    // let an answer through that no request waits for.
    if (link_request < 0 || latest_request != link_request) {
        return LinkAnswer::Ignore;
    }
    return accepted ? LinkAnswer::Play : LinkAnswer::Refocus;
}

} // namespace nortavine::desktop
