/*
 * Serves the navigation entries to views as a flat list, by role or as a whole map through get.
 * The rows change in replace, which overwrites the positions both lists share and then trims or
 * extends the tail, so views keep their rows instead of being reset.
 */
#include "frame/nav_entry_model.hpp"

#include <algorithm>
#include <utility>

namespace nortavine::desktop {

int NavEntryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

QVariant NavEntryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case IdRole: return row.id;
    case LabelRole:
    case Qt::DisplayRole: return row.label;
    case AvailableRole: return row.available;
    default: return {};
    }
}

QHash<int, QByteArray> NavEntryModel::roleNames() const {
    return {{IdRole, "id"}, {LabelRole, "label"}, {AvailableRole, "available"}};
}

QVariantMap NavEntryModel::get(int row) const {
    if (row < 0 || row >= count()) return {};
    const Row& entry = rows_[static_cast<std::size_t>(row)];
    return {{QStringLiteral("id"), entry.id},
            {QStringLiteral("label"), entry.label},
            {QStringLiteral("available"), entry.available}};
}

void NavEntryModel::replace(const std::vector<NavigationItem>& items) {
    std::vector<Row> next;
    next.reserve(items.size());
    for (const NavigationItem& item : items) {
        next.push_back(Row{QString::fromStdString(item.id), QString::fromStdString(item.label), item.available});
    }
    const int before = count();
    const int after = static_cast<int>(next.size());
    const int shared = std::min(before, after);

    int first_changed = -1;
    int last_changed = -1;
    // Rows are matched by position, not id: turning A, B into X, A, B rewrites both rows and
    // appends B.
    for (int i = 0; i < shared; ++i) {
        Row& row = rows_[static_cast<std::size_t>(i)];
        Row& wanted = next[static_cast<std::size_t>(i)];
        if (row == wanted) continue;
        row = std::move(wanted);
        if (first_changed < 0) first_changed = i;
        last_changed = i;
    }
    // One signal spans the first to the last changed row, including unchanged ones between:
    // changes at 1 and 3 announce 1 to 3.
    if (first_changed >= 0) emit dataChanged(index(first_changed), index(last_changed));

    if (after < before) {
        // Bounds are inclusive, so going from 5 rows to 3 removes 3 to 4.
        beginRemoveRows(QModelIndex(), after, before - 1);
        rows_.erase(rows_.begin() + after, rows_.end());
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        for (int i = before; i < after; ++i) rows_.push_back(std::move(next[static_cast<std::size_t>(i)]));
        endInsertRows();
    }
    // Sent last, so handlers already read the new count.
    if (after != before) emit countChanged();
}

} // namespace nortavine::desktop
