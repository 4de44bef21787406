#include "screens/settings/core/account_list.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace nortavine::desktop {
namespace {

double pill_length(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

// The identity of each row: its name and how many rows of the same name come before it.
using AccountRowKey = std::pair<std::string, int>;
std::vector<AccountRowKey> account_row_keys(const std::vector<AccountEntry>& rows) {
    std::map<std::string, int> seen;
    std::vector<AccountRowKey> keys;
    keys.reserve(rows.size());
    for (const AccountEntry& row : rows) keys.emplace_back(row.name, seen[row.name]++);
    return keys;
}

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

PillLayout chooser_pill_layout(const std::vector<double>& name_widths, double row_width) {
    const double row = pill_length(row_width);
    PillLayout layout;
    double x = 0;
    bool line_used = false;
    for (double name_width : name_widths) {
        double width = pill_length(name_width) + 2 * kPillPadding;
        if (row > 0 && width > row) width = row;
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
    if (line_used) ++layout.lines;
    layout.height = layout.lines > 0 ? layout.lines * kPillHeight + (layout.lines - 1) * kPillLineSpacing : 0;
    return layout;
}

double chooser_height(double heading_height, double pills_height) {
    return 16 + pill_length(heading_height) + 12 + pill_length(pills_height) + 16;
}

double device_row_height(double column_height, bool deletable) {
    const double content = std::max(pill_length(column_height), deletable ? kDeleteButtonHeight : 0.0);
    return std::max(kRowMinHeight, content + 2 * kRowPaddingY);
}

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

DeviceStop device_key_target(const std::vector<bool>& masters, DeviceStop from, ListKey key) {
    const std::vector<int> deletable = device_deletable_rows(masters);
    const DeviceStop last_delete = deletable.empty() ? DeviceStop{} : device_delete_stop(deletable.back());
    switch (from.part) {
    case DevicePart::Delete: {
        const auto at = std::find(deletable.begin(), deletable.end(), from.row);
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

DeviceStop device_focus_after_removal(const std::vector<bool>& masters, int removed_row) {
    const int count = static_cast<int>(masters.size());
    if (removed_row < 0) return {DevicePart::Field};
    if (removed_row < count && account_row_deletable(masters[static_cast<std::size_t>(removed_row)]))
        return device_delete_stop(removed_row);
    for (int row = std::min(removed_row, count) - 1; row >= 0; --row)
        if (account_row_deletable(masters[static_cast<std::size_t>(row)])) return device_delete_stop(row);
    return {DevicePart::Field};
}

std::vector<ListEdit> account_list_edits(const std::vector<AccountEntry>& shown, const std::vector<AccountEntry>& fresh) {
    std::vector<ListEdit> edits;
    const std::vector<AccountRowKey> fresh_keys = account_row_keys(fresh);
    std::vector<AccountEntry> rows = shown;
    std::vector<AccountRowKey> keys = account_row_keys(shown);

    // Rows that are gone, from the last up, so the places of the others stay right.
    for (int i = static_cast<int>(rows.size()) - 1; i >= 0; --i) {
        const auto index = static_cast<std::size_t>(i);
        if (std::find(fresh_keys.begin(), fresh_keys.end(), keys[index]) != fresh_keys.end()) continue;
        edits.push_back({ListEditKind::Remove, i, -1, {}});
        rows.erase(rows.begin() + i);
        keys.erase(keys.begin() + i);
    }

    // Then each place in turn: the row already there, one moved up from below, or a new one.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        const int at = static_cast<int>(i);
        if (i >= keys.size() || keys[i] != fresh_keys[i]) {
            const auto found = std::find(keys.begin() + static_cast<std::ptrdiff_t>(std::min(i, keys.size())), keys.end(), fresh_keys[i]);
            if (found == keys.end()) {
                edits.push_back({ListEditKind::Insert, at, -1, fresh[i]});
                rows.insert(rows.begin() + at, fresh[i]);
                keys.insert(keys.begin() + at, fresh_keys[i]);
                continue;
            }
            const auto from = static_cast<std::size_t>(found - keys.begin());
            edits.push_back({ListEditKind::Move, at, static_cast<int>(from), {}});
            AccountEntry moved = std::move(rows[from]);
            AccountRowKey moved_key = std::move(keys[from]);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(from));
            rows.insert(rows.begin() + at, std::move(moved));
            keys.insert(keys.begin() + at, std::move(moved_key));
        }
        if (rows[i] != fresh[i]) {
            edits.push_back({ListEditKind::Change, at, -1, fresh[i]});
            rows[i] = fresh[i];
        }
    }
    return edits;
}

} // namespace nortavine::desktop
