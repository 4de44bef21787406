// The page's vertical list for QML (import Nortavine): `PageSections` turns the page's regions
// (the root's `pageRegions`, or any list model with the roles `kind`, `title`, `hasMore`,
// `wideCards`, `cards`) into the sections the page host's ListView shows: the heading, one section
// per row, hero, filters or notice region, and a grid as its header, its lines of `columns` cards
// and its "Load more". A 2,000-title grid is a few hundred small sections of which the view makes
// only those near the screen.
//
// Changes go row by row: when a region changes, a grid gains cards ("Load more") or the column
// count changes, the sections that stay keep their rows (a dataChanged where their values
// differ) and only the others are inserted or removed, so the delegates near the focus survive.
#pragma once

#include "screens/browse/core/page_layout.hpp"

#include <QAbstractItemModel>
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <vector>

namespace nortavine::desktop {

class PageSections : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QAbstractItemModel* regions READ regions WRITE set_regions NOTIFY regionsChanged)
    Q_PROPERTY(int columns READ columns WRITE set_columns NOTIFY columnsChanged)
    Q_PROPERTY(bool message READ message WRITE set_message NOTIFY messageChanged)
    Q_PROPERTY(bool hideFilters READ hide_filters WRITE set_hide_filters NOTIFY hideFiltersChanged)
    // What the page host's slot choice and hero band read of the first regions.
    Q_PROPERTY(int regionCount READ region_count NOTIFY factsChanged)
    Q_PROPERTY(QString firstKind READ first_kind NOTIFY factsChanged)
    Q_PROPERTY(QString secondKind READ second_kind NOTIFY factsChanged)
    Q_PROPERTY(bool wideAt1 READ wide_at_1 NOTIFY factsChanged)
    Q_PROPERTY(bool wideAt2 READ wide_at_2 NOTIFY factsChanged)
    // Grows by one with every change of the regions, so bindings on `regionAt` follow.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    enum Role {
        SectionKindRole = Qt::UserRole + 1,
        RegionIndexRole,
        LineRole,
        FirstCardRole,
        CardCountRole,
        GapRole,
        RegionRole,
        CardsRole,
    };

    explicit PageSections(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QAbstractItemModel* regions() const { return regions_; }
    void set_regions(QAbstractItemModel* regions);
    int columns() const { return columns_; }
    void set_columns(int columns);
    bool message() const { return message_; }
    void set_message(bool message);
    bool hide_filters() const { return hide_filters_; }
    void set_hide_filters(bool hide);

    int region_count() const;
    QString first_kind() const { return text_of(0, "kind"); }
    QString second_kind() const { return text_of(1, "kind"); }
    bool wide_at_1() const { return flag_of(1, "wideCards"); }
    bool wide_at_2() const { return flag_of(2, "wideCards"); }
    int revision() const { return revision_; }

    // The section holding focus row `row` of region `region`, or -1 (see `section_of`).
    Q_INVOKABLE int sectionOf(int region, int row) const;
    // The region's roles by name (its inner lists as models); an empty map outside the rows.
    Q_INVOKABLE QVariantMap regionAt(int region) const;
    // The sections' kinds in order, for tests and checks.
    Q_INVOKABLE QStringList kinds() const;

signals:
    void regionsChanged();
    void columnsChanged();
    void messageChanged();
    void hideFiltersChanged();
    void factsChanged();
    void revisionChanged();

private:
    struct Entry {
        PageSection section;
        std::uint64_t stamp = 0; // the region's change count when the entry was made
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    QVariant value_of(int region, const char* role) const;
    QString text_of(int region, const char* role) const { return value_of(region, role).toString(); }
    bool flag_of(int region, const char* role) const { return value_of(region, role).toBool(); }
    QAbstractItemModel* cards_of(int region) const;
    void region_data_changed(const QModelIndex& top, const QModelIndex& bottom);
    void regions_reshaped();
    // Builds the sections again and applies the difference row by row.
    void rebuild();
    void watch_cards();
    struct Facts {
        int count = 0;
        QString first, second;
        bool wide1 = false, wide2 = false;
        friend bool operator==(const Facts&, const Facts&) = default;
    };
    Facts facts() const;

    QPointer<QAbstractItemModel> regions_;
    QList<QMetaObject::Connection> region_connections_;
    QList<QMetaObject::Connection> card_connections_;
    QHash<QByteArray, int> role_of_;
    std::vector<std::uint64_t> stamps_; // per region
    std::uint64_t next_stamp_ = 1;
    std::vector<Entry> entries_;
    Facts facts_;
    int columns_ = 1;
    bool message_ = false;
    bool hide_filters_ = false;
    int revision_ = 0;
};

} // namespace nortavine::desktop
