#include "frame/nav_entry_model.hpp"

namespace nortavine::desktop {

int NavEntryModel::rowCount(const QModelIndex& parent) const {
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
    const int before = count();
    beginResetModel();
    rows_.clear();
    rows_.reserve(items.size());
    for (const NavigationItem& item : items) {
        rows_.push_back(Row{QString::fromStdString(item.id), QString::fromStdString(item.label), item.available});
    }
    endResetModel();
    if (count() != before) emit countChanged();
}

} // namespace nortavine::desktop
