// The rows of the root window's `navItems`: one NavEntry per navigation item, roles named after
// the record's fields (`id`, `label`, `available`).
#pragma once

#include "frame/core/skins.hpp"

#include <QAbstractListModel>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace nortavine::desktop {

class NavEntryModel final : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, LabelRole, AvailableRole };

    explicit NavEntryModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(rows_.size()); }
    // The row as {id, label, available}; an empty map outside the rows.
    Q_INVOKABLE QVariantMap get(int row) const;

    // Makes the rows those of `items`, announcing only what differs: equal rows stay as they are
    // (their delegates too), a changed row is announced as changed, rows past the shorter list are
    // inserted or removed. Equal lists announce nothing.
    void replace(const std::vector<NavigationItem>& items);

signals:
    void countChanged();

private:
    struct Row {
        QString id;
        QString label;
        bool available = false;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows_;
};

} // namespace nortavine::desktop
