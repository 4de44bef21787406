// Laying a fresh list over the rows a view shows: the edits that keep every row that stays (and
// so its delegate, its focus and what is typed in it) and touch only what changed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::desktop {

enum class ListEditKind : std::uint8_t {
    Remove, // the row at `at` goes
    Move,   // the row at `from` moves to `at` (the rows between shift by one)
    Insert, // `row` comes in at `at`
    Change, // the row at `at` keeps its place and takes the fields of `row`
};

// The names the views read: "remove", "move", "insert", "change".
constexpr std::string_view list_edit_name(ListEditKind kind) {
    switch (kind) {
    case ListEditKind::Remove: return "remove";
    case ListEditKind::Move: return "move";
    case ListEditKind::Insert: return "insert";
    case ListEditKind::Change: return "change";
    }
    return "change";
}

template <class Row>
struct RowEdit {
    ListEditKind kind = ListEditKind::Change;
    int at = 0;
    int from = -1;
    Row row;
    friend bool operator==(const RowEdit&, const RowEdit&) = default;
};

// The edits that turn `shown` into `fresh`, applied in order. A row keeps its identity by its id
// (`id_of(row)`; the n-th row of an id stays the n-th of that id): rows that stay are moved or
// changed, never removed and inserted again. An unchanged list gives no edits.
template <class Row, class IdOf>
std::vector<RowEdit<Row>> row_edits(const std::vector<Row>& shown, const std::vector<Row>& fresh, IdOf id_of) {
    using RowKey = std::pair<std::string, int>;
    const auto keys_of = [&](const std::vector<Row>& rows) {
        std::map<std::string, int> seen;
        std::vector<RowKey> keys;
        keys.reserve(rows.size());
        for (const Row& row : rows) {
            std::string id(id_of(row));
            const int occurrence = seen[id]++;
            keys.emplace_back(std::move(id), occurrence);
        }
        return keys;
    };
    std::vector<RowEdit<Row>> edits;
    const std::vector<RowKey> fresh_keys = keys_of(fresh);
    std::vector<Row> rows = shown;
    std::vector<RowKey> keys = keys_of(shown);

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
            const auto start = keys.begin() + static_cast<std::ptrdiff_t>(std::min(i, keys.size()));
            const auto found = std::find(start, keys.end(), fresh_keys[i]);
            if (found == keys.end()) {
                edits.push_back({ListEditKind::Insert, at, -1, fresh[i]});
                rows.insert(rows.begin() + at, fresh[i]);
                keys.insert(keys.begin() + at, fresh_keys[i]);
                continue;
            }
            const auto from = static_cast<std::size_t>(found - keys.begin());
            edits.push_back({ListEditKind::Move, at, static_cast<int>(from), {}});
            Row moved = std::move(rows[from]);
            RowKey moved_key = std::move(keys[from]);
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
