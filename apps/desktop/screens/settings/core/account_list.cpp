/*
 * Works out the account chooser's pill layout and the device list's row heights, texts, key moves
 * and list edits, all from values passed in. chooser_pill_layout() comes first for the chooser:
 * chooser_key_target() moves over the places it returns, and its height can feed chooser_height().
 * In the device list, focus moves between the delete buttons of deletable rows, the field and the
 * add button. An answer of −1 or a default DeviceStop means there is no target.
 */
#include "screens/settings/core/account_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace nortavine::desktop {
namespace {

// Negative, NaN and infinite measurements count as 0, so one bad width can't spread through the
// sums.
double pill_length(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// Returns row numbers in ascending order, which lets device_key_target() step to a neighbour by
// moving one entry.
std::vector<int> device_deletable_rows(const std::vector<bool>& masters) {
    std::vector<int> rows;
    for (std::size_t i = 0; i < masters.size(); ++i)
        if (account_row_deletable(masters[i])) rows.push_back(static_cast<int>(i));
    return rows;
}

DeviceStop device_delete_stop(int row) { return {DevicePart::Delete, row}; }

} // namespace

std::string chooser_pill_label(std::string_view name, bool master) {
    std::string label(name);
    if (master) label += " \U0001F512";
    return label;
}

std::string_view account_kind_text(bool master) { return master ? "Master account" : "User account"; }

std::string account_delete_question(std::string_view name) {
    std::string question = "Delete ";
    question += name;
    question += " and its library, history and profiles?";
    return question;
}

// Fills lines from the left and adds one place per name in input order, so a place's index is also
// the account's index.
PillLayout chooser_pill_layout(const std::vector<double>& name_widths, double row_width) {
    const double row = pill_length(row_width);
    PillLayout layout;
    double x = 0;
    bool line_used = false;
    for (double name_width : name_widths) {
        double width = pill_length(name_width) + 2 * kPillPadding;
        // Caps an overlong pill at the row's width; a row width of 0 sets no cap.
        if (row > 0 && width > row) width = row;
        // Wraps only when the line already holds a pill. Otherwise a pill as wide as the row could
        // leave an empty line before it.
        if (line_used && x + kPillSpacing + width > row) {
            ++layout.lines;
            x = 0;
            line_used = false;
        }
        if (line_used) x += kPillSpacing;
        layout.places.push_back({x, layout.lines * (kPillHeight + kPillLineSpacing), width, layout.lines});
        x += width;
        line_used = true;
    }
    // Until here `lines` is the index of the line being filled; this turns it into a count. Three
    // lines then give three pill heights and two gaps, and no names give height 0.
    if (line_used) ++layout.lines;
    layout.height = layout.lines > 0 ? layout.lines * kPillHeight + (layout.lines - 1) * kPillLineSpacing : 0;
    return layout;
}

// The fixed parts add up to 44, so a heading of 20 and pills of 40 give 104.
double chooser_height(double heading_height, double pills_height) {
    return 16 + pill_length(heading_height) + 12 + pill_length(pills_height) + 16;
}

double device_row_height(double column_height, bool deletable) {
    const double content = std::max(pill_length(column_height), deletable ? kDeleteButtonHeight : 0.0);
    return std::max(kRowMinHeight, content + 2 * kRowPaddingY);
}

// Left and Right follow the list order and may cross to another line. Up and Down pick the pill on
// the adjoining line whose centre is nearest; with no such line the answer is −1.
int chooser_key_target(const PillLayout& layout, int from, ListKey key) {
    const int count = static_cast<int>(layout.places.size());
    if (from < 0 || from >= count) return -1;
    switch (key) {
    case ListKey::Left: return from > 0 ? from - 1 : -1;
    case ListKey::Right: return from + 1 < count ? from + 1 : -1;
    case ListKey::Up:
    case ListKey::Down: {
        const PillPlace& at = layout.places[static_cast<std::size_t>(from)];
        const int line = at.line + (key == ListKey::Up ? -1 : 1);
        const double centre = at.x + at.width / 2;
        int best = -1;
        double best_distance = 0;
        for (int i = 0; i < count; ++i) {
            const PillPlace& place = layout.places[static_cast<std::size_t>(i)];
            if (place.line != line) continue;
            const double distance = std::abs(place.x + place.width / 2 - centre);
            // The strict comparison lets the earlier pill win a tie: from centre 100, pills
            // centred at 60 and 140 are both 40 away, and the first is taken.
            if (best < 0 || distance < best_distance) {
                best = i;
                best_distance = distance;
            }
        }
        return best;
    }
    case ListKey::Other: return -1;
    }
    return -1;
}

// Left and Right name a fixed button, whichever has the focus. Up and Down answer Stay, which is
// distinct from the PassOn given for other keys.
QuestionMove delete_question_key(QuestionKey key) {
    switch (key) {
    case QuestionKey::Escape:
    case QuestionKey::Back: return QuestionMove::Close;
    case QuestionKey::Left: return QuestionMove::ToConfirm;
    case QuestionKey::Right: return QuestionMove::ToCancel;
    case QuestionKey::Up:
    case QuestionKey::Down: return QuestionMove::Stay;
    case QuestionKey::Other: break;
    }
    return QuestionMove::PassOn;
}

// Rows that can't be deleted are skipped. If only rows 1 and 3 are deletable, Down goes from 1 to
// 3 and then to the field, and Up from the field or the add button returns to 3.
DeviceStop device_key_target(const std::vector<bool>& masters, DeviceStop from, ListKey key) {
    const std::vector<int> deletable = device_deletable_rows(masters);
    const DeviceStop last_delete = deletable.empty() ? DeviceStop{} : device_delete_stop(deletable.back());
    switch (from.part) {
    case DevicePart::Delete: {
        const auto at = std::find(deletable.begin(), deletable.end(), from.row);
        // A stale row number, or one that isn't deletable, has no neighbours to move to.
        if (at == deletable.end()) return {};
        if (key == ListKey::Up) return at == deletable.begin() ? DeviceStop{} : device_delete_stop(*(at - 1));
        if (key == ListKey::Down) return at + 1 == deletable.end() ? DeviceStop{DevicePart::Field} : device_delete_stop(*(at + 1));
        return {};
    }
    case DevicePart::Field:
        if (key == ListKey::Up) return last_delete;
        if (key == ListKey::Right) return {DevicePart::Add};
        return {};
    case DevicePart::Add:
        if (key == ListKey::Up) return last_delete;
        if (key == ListKey::Left) return {DevicePart::Field};
        return {};
    case DevicePart::None: return {};
    }
    return {};
}

// Goes to the field whatever was removed, so the arguments stay unnamed.
DeviceStop device_focus_after_removal(const std::vector<bool>&, int) { return {DevicePart::Field}; }

std::vector<ListEdit> account_list_edits(const std::vector<AccountEntry>& shown, const std::vector<AccountEntry>& fresh) {
    // Rows are matched by name. The explicit return type hands out a reference; without it the
    // lambda would copy each name.
    return row_edits(shown, fresh, [](const AccountEntry& row) -> const std::string& { return row.name; });
}

} // namespace nortavine::desktop
