/*
 * Flattens a model of page regions into a list of sections and keeps that list current with few
 * row changes. Signals from the regions model renew per-region stamps and lead to
 * regions_reshaped(), which rewires the card models, rebuilds and then announces facts and
 * revision. Changes in a grid's cards, the column count or the two flags go straight to rebuild().
 * It makes a fresh section list, compares it with entries_ and applies only the difference, with
 * the stamps marking rows whose region changed even though the section itself did not.
 */
#include "screens/browse/page_sections.hpp"

#include <algorithm>

namespace nortavine::desktop {

namespace {

// What a section stands for: two sections with the same key are one row of the list, whose
// values may change.
bool same_key(const PageSection& a, const PageSection& b) {
    if (a.kind != b.kind || a.region != b.region) return false;
    return a.kind != SectionKind::GridLine || a.line == b.line;
}

} // namespace

PageSections::PageSections(QObject* parent) : QAbstractListModel(parent) {}

int PageSections::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which is one of its rows, has no children.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QHash<int, QByteArray> PageSections::roleNames() const {
    return {{SectionKindRole, "sectionKind"}, {RegionIndexRole, "regionIndex"}, {LineRole, "line"},
            {FirstCardRole, "firstCard"},     {CardCountRole, "cardCount"},     {GapRole, "gap"},
            {RegionRole, "region"},           {CardsRole, "cards"}};
}

QVariant PageSections::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    const PageSection& section = entries_[static_cast<std::size_t>(index.row())].section;
    switch (role) {
    case SectionKindRole: {
        const std::string_view name = section_kind_name(section.kind);
        return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    case RegionIndexRole: return section.region;
    case LineRole: return section.line;
    case FirstCardRole: return static_cast<int>(section.first);
    case CardCountRole: return static_cast<int>(section.count);
    case GapRole: return section.gap;
    // This role and the cards role read the regions model at the time of the call, not a copy held
    // in the entry. The view asks again only after a dataChanged, which is what the stamps bring
    // about.
    case RegionRole: return regionAt(section.region);
    case CardsRole: return QVariant::fromValue<QObject*>(cards_of(section.region));
    default: return {};
    }
}

void PageSections::set_regions(QAbstractItemModel* regions) {
    if (regions_ == regions) return;
    // The old model's connections go first; otherwise it would keep changing stamps that now
    // belong to the new model's rows.
    for (const auto& connection : std::as_const(region_connections_)) disconnect(connection);
    region_connections_.clear();
    regions_ = regions;
    role_of_.clear();
    stamps_.clear();
    if (regions_) {
        const auto names = regions_->roleNames();
        // Roles are looked up by name, so any model with the right role names works whatever its
        // role numbers are.
        for (auto it = names.cbegin(); it != names.cend(); ++it) role_of_.insert(it.value(), it.key());
        stamps_.assign(static_cast<std::size_t>(regions_->rowCount()), 0);
        // next_stamp_ is not reset when the model changes. A new region in the same place
        // therefore has a stamp its predecessor never had, and its kept rows are reported as
        // changed.
        for (auto& stamp : stamps_) stamp = next_stamp_++;
        QAbstractItemModel* model = regions_;
        region_connections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                                       [this](const QModelIndex& top, const QModelIndex& bottom) {
                                           region_data_changed(top, bottom);
                                       });
        region_connections_ << connect(model, &QAbstractItemModel::rowsInserted, this,
                                       [this](const QModelIndex& parent, int first, int last) {
                                           // Only top-level rows are regions; rows nested below
                                           // one would shift the stamps wrongly.
                                           if (parent.isValid()) return;
                                           std::vector<std::uint64_t> fresh;
                                           for (int i = first; i <= last; ++i) fresh.push_back(next_stamp_++);
                                           const auto at = std::min(stamps_.size(), static_cast<std::size_t>(std::max(first, 0)));
                                           // New stamps go in at the same position as the rows, so
                                           // stamps_[i] stays with region i. Inserting rows 1 to 2
                                           // into {5, 6} with the counter at 7 gives {5, 7, 8, 6}.
                                           stamps_.insert(stamps_.begin() + static_cast<std::ptrdiff_t>(at), fresh.begin(), fresh.end());
                                           regions_reshaped();
                                       });
        region_connections_ << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                       [this](const QModelIndex& parent, int first, int last) {
                                           if (parent.isValid()) return;
                                           const auto from = std::min(stamps_.size(), static_cast<std::size_t>(std::max(first, 0)));
                                           // Qt's last is inclusive while erase wants an exclusive
                                           // end: removing rows 1 to 2 erases [1, 3).
                                           const auto to = std::min(stamps_.size(), static_cast<std::size_t>(std::max(last + 1, 0)));
                                           stamps_.erase(stamps_.begin() + static_cast<std::ptrdiff_t>(from),
                                                         stamps_.begin() + static_cast<std::ptrdiff_t>(to));
                                           regions_reshaped();
                                       });
        // After a reset, a new layout or a move the old positions say nothing about the regions,
        // so each one gets a new stamp. Sections that keep their key still keep their row, with a
        // dataChanged.
        auto restart = [this] {
            stamps_.assign(static_cast<std::size_t>(regions_ ? regions_->rowCount() : 0), 0);
            for (auto& stamp : stamps_) stamp = next_stamp_++;
            regions_reshaped();
        };
        region_connections_ << connect(model, &QAbstractItemModel::modelReset, this, restart);
        region_connections_ << connect(model, &QAbstractItemModel::layoutChanged, this, restart);
        region_connections_ << connect(model, &QAbstractItemModel::rowsMoved, this, restart);
        // Qt clears QPointers before it emits destroyed, so regions_ is already null here. The
        // rebuild then counts no regions and drops their sections.
        region_connections_ << connect(model, &QObject::destroyed, this, [this] {
            stamps_.clear();
            role_of_.clear();
            regions_reshaped();
        });
    }
    emit regionsChanged();
    regions_reshaped();
}

void PageSections::set_columns(int columns) {
    // Raised to at least 1 before the comparison, so setting 0 while the value is 1 changes
    // nothing and page_sections is not given zero columns.
    columns = std::max(columns, 1);
    if (columns_ == columns) return;
    columns_ = columns;
    emit columnsChanged();
    rebuild();
}

void PageSections::set_message(bool message) {
    if (message_ == message) return;
    message_ = message;
    emit messageChanged();
    rebuild();
}

void PageSections::set_hide_filters(bool hide) {
    if (hide_filters_ == hide) return;
    hide_filters_ = hide;
    emit hideFiltersChanged();
    rebuild();
}

int PageSections::region_count() const { return regions_ ? regions_->rowCount() : 0; }

QVariant PageSections::value_of(int region, const char* role) const {
    if (!regions_ || region < 0 || region >= regions_->rowCount()) return {};
    const auto found = role_of_.constFind(QByteArray(role));
    // A role the model lacks gives an empty QVariant, which text_of turns into an empty string and
    // flag_of into false. Optional roles therefore need no check by the callers.
    if (found == role_of_.cend()) return {};
    return regions_->data(regions_->index(region, 0), found.value());
}

QAbstractItemModel* PageSections::cards_of(int region) const {
    // Null when the role is missing or holds something other than an item model; callers must
    // check.
    return qobject_cast<QAbstractItemModel*>(value_of(region, "cards").value<QObject*>());
}

QVariantMap PageSections::regionAt(int region) const {
    QVariantMap map;
    if (!regions_ || region < 0 || region >= regions_->rowCount()) return map;
    const QModelIndex at = regions_->index(region, 0);
    for (auto it = role_of_.cbegin(); it != role_of_.cend(); ++it)
        map.insert(QString::fromUtf8(it.key()), regions_->data(at, it.value()));
    return map;
}

int PageSections::sectionOf(int region, int row) const {
    // section_of works on plain sections, so they are copied out of the entries without their
    // stamps.
    std::vector<PageSection> sections;
    sections.reserve(entries_.size());
    for (const Entry& entry : entries_) sections.push_back(entry.section);
    return section_of(sections, region, row);
}

QStringList PageSections::kinds() const {
    QStringList names;
    for (const Entry& entry : entries_) {
        const std::string_view name = section_kind_name(entry.section.kind);
        names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    return names;
}

PageSections::Facts PageSections::facts() const {
    return {region_count(), first_kind(), second_kind(), wide_at_1(), wide_at_2()};
}

void PageSections::region_data_changed(const QModelIndex& top, const QModelIndex& bottom) {
    // Clamped to the known stamps. An invalid bottom index has row -1, which leaves the loop
    // empty.
    const int first = std::max(top.row(), 0);
    const int last = std::min(bottom.row(), static_cast<int>(stamps_.size()) - 1);
    // The new stamp makes the region's entries unequal in rebuild(), so a change such as another
    // title text reaches the delegates even when kind, line and card range are the same.
    for (int i = first; i <= last; ++i) stamps_[static_cast<std::size_t>(i)] = next_stamp_++;
    regions_reshaped();
}

void PageSections::regions_reshaped() {
    // The connections are renewed before the rebuild because the change may have brought a region,
    // or given one a different card model.
    watch_cards();
    rebuild();
    const Facts now = facts();
    // The facts share one signal, sent only when one of them differs, so a change deep in the page
    // does not wake the bindings on the first regions.
    if (!(now == facts_)) {
        facts_ = now;
        emit factsChanged();
    }
    // Stops at the largest int, since adding one to it would be undefined behaviour.
    revision_ = revision_ == 2147483647 ? revision_ : revision_ + 1;
    emit revisionChanged();
}

// A grid's sections follow its card count ("Load more" adds cards to the same model).
void PageSections::watch_cards() {
    // Dropped before connecting again, or each pass would add another rebuild per card change.
    for (const auto& connection : std::as_const(card_connections_)) disconnect(connection);
    card_connections_.clear();
    const int count = region_count();
    for (int i = 0; i < count; ++i) {
        if (text_of(i, "kind") != QStringLiteral("grid")) continue;
        QAbstractItemModel* cards = cards_of(i);
        if (!cards) continue;
        // Added or removed cards leave the region rows as they are, so only the sections are
        // rebuilt; facts and revision stay.
        auto changed = [this] { rebuild(); };
        card_connections_ << connect(cards, &QAbstractItemModel::rowsInserted, this, changed);
        card_connections_ << connect(cards, &QAbstractItemModel::rowsRemoved, this, changed);
        card_connections_ << connect(cards, &QAbstractItemModel::modelReset, this, changed);
    }
}

void PageSections::rebuild() {
    std::vector<RegionOutline> outline;
    const int count = region_count();
    for (int i = 0; i < count; ++i) {
        RegionOutline region;
        region.kind = text_of(i, "kind").toStdString();
        region.has_title = !text_of(i, "title").isEmpty();
        region.has_more = flag_of(i, "hasMore");
        // A region without a card model keeps the outline's default count.
        if (QAbstractItemModel* cards = cards_of(i)) region.cards = static_cast<std::size_t>(cards->rowCount());
        outline.push_back(std::move(region));
    }
    std::vector<Entry> fresh;
    for (const PageSection& section : page_sections(outline, columns_, message_, hide_filters_)) {
        const auto at = static_cast<std::size_t>(section.region);
        // Stamps start at 1, so 0 marks a section that belongs to no region. The sign is tested
        // first because a negative region wraps to a huge index in the cast.
        fresh.push_back({section, section.region >= 0 && at < stamps_.size() ? stamps_[at] : 0});
    }

    // The rows that keep their key at the start and at the end stay (changed in place where their
    // values differ); the rows between are removed and the new ones inserted.
    std::size_t head = 0;
    while (head < entries_.size() && head < fresh.size() && same_key(entries_[head].section, fresh[head].section)) ++head;
    // The tail may only use rows the head has not taken, so no row counts twice. A grid with a
    // header, three lines and "Load more" that grows to five lines has head 4 and tail 1: nothing
    // is removed, and rows 4 to 5 are inserted before "Load more".
    std::size_t tail = 0;
    while (tail < entries_.size() - head && tail < fresh.size() - head &&
           same_key(entries_[entries_.size() - 1 - tail].section, fresh[fresh.size() - 1 - tail].section))
        ++tail;

    const auto removed_end = static_cast<int>(entries_.size() - tail);
    // Removal comes before insertion, so head is the right position for both. Each change to
    // entries_ stays between its begin and end call, as views rely on the row count matching those
    // signals.
    if (static_cast<int>(head) < removed_end) {
        beginRemoveRows(QModelIndex(), static_cast<int>(head), removed_end - 1);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(head), entries_.begin() + removed_end);
        endRemoveRows();
    }
    const auto inserted_end = static_cast<int>(fresh.size() - tail);
    if (static_cast<int>(head) < inserted_end) {
        beginInsertRows(QModelIndex(), static_cast<int>(head), inserted_end - 1);
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(head), fresh.begin() + static_cast<std::ptrdiff_t>(head),
                        fresh.begin() + inserted_end);
        endInsertRows();
    }
    // Both lists now have the same length and the same key at each index. Inserted rows already
    // equal their fresh entry and are skipped; only kept rows with a different value or stamp are
    // overwritten and announced. Without a role list, dataChanged covers all roles.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i] == fresh[i]) continue;
        entries_[i] = fresh[i];
        const QModelIndex at = index(static_cast<int>(i));
        emit dataChanged(at, at);
    }
}

} // namespace nortavine::desktop
