// The list models behind a page: `PageRegionModel` (the root window's `pageRegions`, one row per
// region) and the lists inside a region (`cards`, `filterRows`, `tabs`, `settingsEntries`,
// `days`, `entries`, `categories`, `channels`). Role names are the records' field names in
// camelCase; a picture's address (`*_source`) is never a role.
//
// Every change is row by row, never a reset: a page loaded again updates the rows of regions
// that keep their kind and id in place (dataChanged with the changed roles only, the same card
// models), and inserts or removes the others, so pictures, focus and scroll positions survive.
// A picture that lands rewrites one row of one model.
#pragma once

#include "content/core/page_records.hpp"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop {

// The hero record as QML reads it (`region.hero.title`, `heroItem.backdropLoaded`, ...).
QVariantMap hero_item_map(const HeroItemData& hero);

// What every list model of the page offers QML besides its roles: `count` and `get(row)`.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }
    // The row as a map of role name to value; an empty map outside the rows.
    Q_INVOKABLE QVariantMap get(int row) const;
    // A view made a delegate for `row` and wants what it shows, its picture first: emits
    // `wanted` for a row inside the model, nothing otherwise.
    Q_INVOKABLE void want(int row);
    // The rows a view has asked for so far (their delegates were made): a page loaded again in
    // place changes these rows under delegates that stay, and their new pictures are asked for
    // from here.
    const std::vector<int>& wanted_rows() const { return wanted_rows_; }

signals:
    void countChanged();
    void wanted(int row);

private:
    std::vector<int> wanted_rows_; // sorted, each once
};

// The roles of one record type: the name and value of each field QML sees, and how pictures
// that have landed carry over to a fresh copy of the same rows.
template <class Record>
struct RecordFields {
    using Getter = QVariant (*)(const Record&);
    struct Field {
        const char* name;
        Getter get;
    };
    static const std::vector<Field>& fields();
    // Gives each fresh row without a picture the one an old row with the same address has.
    static void carry_pictures(const std::vector<Record>& old, std::vector<Record>& fresh);
};

#define NORTAVINE_RECORD_FIELDS(Record)                                                                      \
    template <>                                                                                              \
    const std::vector<RecordFields<Record>::Field>& RecordFields<Record>::fields();                          \
    template <>                                                                                              \
    void RecordFields<Record>::carry_pictures(const std::vector<Record>& old, std::vector<Record>& fresh);
NORTAVINE_RECORD_FIELDS(TitleCardData)
NORTAVINE_RECORD_FIELDS(NavigationTabData)
NORTAVINE_RECORD_FIELDS(OptionGroupData)
NORTAVINE_RECORD_FIELDS(SettingsItemData)
NORTAVINE_RECORD_FIELDS(CalendarDayData)
NORTAVINE_RECORD_FIELDS(CalendarEntryData)
NORTAVINE_RECORD_FIELDS(GuideCategoryData)
NORTAVINE_RECORD_FIELDS(GuideChannelData)
NORTAVINE_RECORD_FIELDS(EpisodeRowData)
NORTAVINE_RECORD_FIELDS(SourceRowData)
NORTAVINE_RECORD_FIELDS(CastRowData)
NORTAVINE_RECORD_FIELDS(SeasonChipData)
NORTAVINE_RECORD_FIELDS(TrailerRowData)
#undef NORTAVINE_RECORD_FIELDS

// The roles (numbered from Qt::UserRole + 1 in the order of `fields`) whose values differ between
// `old` and `fresh`.
template <class Fields, class Record>
QList<int> changed_roles(const Fields& fields, const Record& old, const Record& fresh) {
    QList<int> roles;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].get(old) != fields[i].get(fresh)) roles.append(Qt::UserRole + 1 + static_cast<int>(i));
    return roles;
}

// A list of one record type.
template <class Record>
class ListModel final : public RecordListModel {
public:
    explicit ListModel(QObject* parent = nullptr) : RecordListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const auto& fields = RecordFields<Record>::fields();
        const int field = role - Qt::UserRole - 1;
        if (!index.isValid() || index.row() >= rowCount() || field < 0 || field >= static_cast<int>(fields.size()))
            return {};
        return fields[static_cast<std::size_t>(field)].get(rows_[static_cast<std::size_t>(index.row())]);
    }

    QHash<int, QByteArray> roleNames() const override {
        QHash<int, QByteArray> names;
        const auto& fields = RecordFields<Record>::fields();
        for (std::size_t i = 0; i < fields.size(); ++i) names.insert(Qt::UserRole + 1 + static_cast<int>(i), fields[i].name);
        return names;
    }

    const std::vector<Record>& rows() const { return rows_; }

    // The new rows in place: rows present before and after change only in the roles that
    // differ, the rest are inserted or removed at the end. Pictures already shown stay with
    // their address.
    void set_rows(std::vector<Record> fresh) {
        RecordFields<Record>::carry_pictures(rows_, fresh);
        const std::size_t before = rows_.size();
        const std::size_t common = std::min(before, fresh.size());
        for (std::size_t i = 0; i < common; ++i) replace_at(i, std::move(fresh[i]));
        if (fresh.size() > before) {
            beginInsertRows(QModelIndex(), static_cast<int>(before), static_cast<int>(fresh.size()) - 1);
            for (std::size_t i = before; i < fresh.size(); ++i) rows_.push_back(std::move(fresh[i]));
            endInsertRows();
        } else if (fresh.size() < before) {
            beginRemoveRows(QModelIndex(), static_cast<int>(fresh.size()), static_cast<int>(before) - 1);
            rows_.resize(fresh.size());
            endRemoveRows();
        }
        if (rows_.size() != before) emit countChanged();
    }

    // Changes one row through `change`; answers whether any role changed.
    template <class Change>
    bool update_row(std::size_t row, Change&& change) {
        if (row >= rows_.size()) return false;
        Record copy = rows_[row];
        change(copy);
        return replace_at(row, std::move(copy));
    }

private:
    bool replace_at(std::size_t row, Record fresh) {
        const QList<int> roles = changed_roles(RecordFields<Record>::fields(), rows_[row], fresh);
        rows_[row] = std::move(fresh);
        if (roles.isEmpty()) return false;
        const QModelIndex at = index(static_cast<int>(row));
        emit dataChanged(at, at, roles);
        return true;
    }

    std::vector<Record> rows_;
};

using TitleCardModel = ListModel<TitleCardData>;
using EpisodeRowModel = ListModel<EpisodeRowData>;
using SourceRowModel = ListModel<SourceRowData>;
using CastRowModel = ListModel<CastRowData>;
using SeasonChipModel = ListModel<SeasonChipData>;
using TrailerRowModel = ListModel<TrailerRowData>; // the name only: the address stays in C++

// The regions of the page shown.
class PageRegionModel final : public RecordListModel {
    Q_OBJECT

public:
    explicit PageRegionModel(QObject* parent = nullptr);
    ~PageRegionModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Shows `regions`, updating in place: a region that keeps its kind and id keeps its row and
    // its inner models, which change row by row; the others are removed or inserted.
    void apply(std::vector<PageRegionData> regions);
    void clear();

    // The region as a whole record, inner lists included; an empty record outside the rows.
    PageRegionData record(std::size_t row) const;
    // The card list of a row or grid region, or null.
    TitleCardModel* cards(std::size_t row) const;
    // The kind of a region ("grid", "row", ...); empty outside the rows.
    std::string kind(std::size_t row) const;
    // A calendar region shows day `day` as chosen, with `entries` in its day panel (in place, row
    // by row; a poster already on the day's marks shows at once). False for any other region.
    bool show_calendar_day(std::size_t region, int day, std::vector<CalendarEntryData> entries);

    // A picture has landed for a region (no item: a hero's backdrop) or one of its items (a card,
    // a tab, a settings entry, a calendar entry, a guide channel). Answers whether a row changed.
    bool set_picture(std::size_t region, std::optional<std::size_t> item, const QString& url);
    bool set_hero_logo(std::size_t region, const QString& url);
    // Rewrites a hero region's item as a whole (its pictures included).
    bool set_hero(std::size_t region, const HeroItemData& hero);
    // Changes the value fields of one region through `change` (its lists stay as they are):
    // the search field's text typed before the page reloads. Answers whether a role changed.
    bool update_values(std::size_t region, const std::function<void(PageRegionData&)>& change);
    // Changes channel `channel` of a guide region through `change`, in place (the other rows and
    // the list stay): the guide's clock moving on. Answers whether a role changed.
    bool update_guide_channel(std::size_t region, std::size_t channel,
                              const std::function<void(GuideChannelData&)>& change);
    // The picture of every card, entry and hero of the page loaded from `source`; the number of
    // rows changed.
    int set_pictures_for_source(const std::string& source, const QString& url);

signals:
    // A view wants item `item` of region `region` (a card whose delegate was made): the inner
    // model's `wanted`, with the region it belongs to now.
    void itemWanted(int region, int item);

private:
    struct Row;
    Row make_row(PageRegionData record);
    // Moves the lists of `record` into the inner models of `row` (made when missing) and leaves
    // them empty in `record`.
    void move_lists(Row& row, PageRegionData& record);
    void update_row(std::size_t row, PageRegionData record);
    // Stores `record` as the row's value fields, with dataChanged for the roles that differ.
    bool replace_values(std::size_t row, PageRegionData record);
    void release(Row& row);

    std::vector<Row> rows_;
};

} // namespace nortavine::desktop
