/*
 * Turns page records into list models that QML reads by role name. Getter tables give the value
 * behind each role, and a companion function for each record type brings landed pictures from old
 * rows over to fresh ones. PageRegionModel holds one row per region: plain values stay in the
 * row's record, while lists go into child models whose pointers are exposed as further roles. New
 * page data enters through apply, which matches rows by kind and region id and reuses them.
 * Pictures that arrive later enter through set_picture, set_hero_logo or set_pictures_for_source
 * and change rows in place.
 */
#include "page_models.hpp"

#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <string_view>
#include <unordered_map>

namespace nortavine::desktop {
namespace {

QString model_text(const std::string& text) { return QString::fromStdString(text); }
// An empty address gives an empty QUrl, the state of a picture role before anything has landed.
QUrl model_image(const std::string& url) { return url.empty() ? QUrl() : QUrl(QString::fromStdString(url)); }

QStringList model_texts(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) list.append(model_text(text));
    return list;
}

// A landed picture (url and its flag) carried over to fresh rows with the same address.
template <class Record>
void carry_by_source(const std::vector<Record>& old, std::vector<Record>& fresh, std::string Record::*source,
                     std::string Record::*url, bool Record::*flag) {
    // The three pointers to members say which source, url and flag to use, so one routine serves
    // records that name them differently. On a first fill there is nothing to carry.
    if (old.empty()) return;
    std::unordered_map<std::string, std::pair<std::string, bool>> shown;
    // Only rows with both a source and a landed url enter the map. With duplicate sources emplace
    // keeps the first: if two old rows share a source and hold urls U1 and U2, a fresh row with
    // that source gets U1.
    for (const Record& row : old)
        if (!(row.*source).empty() && !(row.*url).empty()) shown.emplace(row.*source, std::pair{row.*url, row.*flag});
    if (shown.empty()) return;
    for (Record& row : fresh) {
        // A picture that came with the fresh row wins over the old one.
        if (!(row.*url).empty()) continue;
        // Rows are matched by source and not by position, so a reordered list keeps its pictures.
        // A fresh row with an empty source finds nothing, since empty sources are kept out of the
        // map.
        const auto found = shown.find(row.*source);
        if (found == shown.end()) continue;
        row.*url = found->second.first;
        row.*flag = found->second.second;
    }
}

// Backdrop and logo are carried independently, each only when the fresh one is empty and its
// source is unchanged. A new backdrop source therefore drops the old backdrop while an unchanged
// logo stays.
void carry_hero(const HeroItemData& old, HeroItemData& fresh) {
    if (fresh.backdrop.empty() && !old.backdrop.empty() && old.backdrop_source == fresh.backdrop_source) {
        fresh.backdrop = old.backdrop;
        fresh.backdrop_loaded = old.backdrop_loaded;
    }
    if (fresh.logo.empty() && !old.logo.empty() && old.logo_source == fresh.logo_source) {
        fresh.logo = old.logo;
        fresh.logo_loaded = old.logo_loaded;
    }
}

// Each of these macros expands to a role name and a captureless lambda, which converts to a plain
// function pointer such as RegionGetter. They rely on an alias R for the record type at the point
// of use.
#define NORTAVINE_TEXT(role, member) {role, [](const R& r) { return QVariant(model_text(r.member)); }}
#define NORTAVINE_IMAGE(role, member) {role, [](const R& r) { return QVariant(model_image(r.member)); }}
#define NORTAVINE_VALUE(role, member) {role, [](const R& r) { return QVariant(r.member); }}
// The cast fixes the role's type as double, whatever arithmetic type the member has.
#define NORTAVINE_REAL(role, member) {role, [](const R& r) { return QVariant(static_cast<double>(r.member)); }}

// The whole list is one role value: QML gets an array of objects with the keys id and label, not a
// model.
QVariantList option_list(const std::vector<OptionData>& options) {
    QVariantList list;
    for (const OptionData& option : options)
        list.append(QVariantMap{{QStringLiteral("id"), model_text(option.id)}, {QStringLiteral("label"), model_text(option.label)}});
    return list;
}

// Differs from option_list in its first key, value instead of id, so a delegate written for one
// does not fit the other.
QVariantList settings_option_list(const std::vector<SettingsOptionData>& options) {
    QVariantList list;
    for (const SettingsOptionData& option : options)
        list.append(
            QVariantMap{{QStringLiteral("value"), model_text(option.value)}, {QStringLiteral("label"), model_text(option.label)}});
    return list;
}

// Marks travel as one value inside the day's row, so a new poster in a single mark changes the
// whole marks role.
QVariantList mark_list(const std::vector<CalendarMarkData>& marks) {
    QVariantList list;
    for (const CalendarMarkData& mark : marks)
        list.append(QVariantMap{{QStringLiteral("poster"), model_image(mark.poster)},
                                {QStringLiteral("title"), model_text(mark.title)},
                                {QStringLiteral("count"), mark.count},
                                {QStringLiteral("hasPoster"), mark.has_poster}});
    return list;
}

} // namespace

// The source addresses stay out of the map, so a change in a source alone does not alter the hero
// role.
QVariantMap hero_item_map(const HeroItemData& hero) {
    return {{QStringLiteral("overview"), model_text(hero.overview)},
            {QStringLiteral("imdbRating"), model_text(hero.imdb_rating)},
            {QStringLiteral("meta"), model_text(hero.meta)},
            {QStringLiteral("title"), model_text(hero.title)},
            {QStringLiteral("backdrop"), model_image(hero.backdrop)},
            {QStringLiteral("logo"), model_image(hero.logo)},
            {QStringLiteral("backdropLoaded"), hero.backdrop_loaded},
            {QStringLiteral("logoLoaded"), hero.logo_loaded},
            {QStringLiteral("noBackdrop"), hero.no_backdrop}};
}

// Serves derived models too, because rowCount, roleNames and data are virtual: on PageRegionModel
// the map also holds the inner models. A row outside the range gives an empty map.
QVariantMap RecordListModel::get(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    QVariantMap map;
    const QModelIndex at = index(row, 0);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) map.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return map;
}

// ---- the roles of each record

template <>
const std::vector<RecordFields<TitleCardData>::Field>& RecordFields<TitleCardData>::fields() {
    using R = TitleCardData;
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    // image_source has no role; here it serves only to match pictures to rows.
    static const std::vector<Field> table{
        NORTAVINE_TEXT("marker", marker),     NORTAVINE_TEXT("badge", badge),        NORTAVINE_TEXT("subtitle", subtitle),
        NORTAVINE_TEXT("title", title),       NORTAVINE_IMAGE("image", image),       NORTAVINE_REAL("progress", progress),
        NORTAVINE_VALUE("nonTitle", non_title), NORTAVINE_VALUE("hasMenu", has_menu), NORTAVINE_VALUE("hasImage", has_image),
    };
    return table;
}
template <>
void RecordFields<TitleCardData>::carry_pictures(const std::vector<TitleCardData>& old, std::vector<TitleCardData>& fresh) {
    carry_by_source(old, fresh, &TitleCardData::image_source, &TitleCardData::image, &TitleCardData::has_image);
}

template <>
const std::vector<RecordFields<NavigationTabData>::Field>& RecordFields<NavigationTabData>::fields() {
    using R = NavigationTabData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("label", label), NORTAVINE_TEXT("target", target), NORTAVINE_IMAGE("image", image),
        NORTAVINE_VALUE("hasImage", has_image),
    };
    return table;
}
template <>
void RecordFields<NavigationTabData>::carry_pictures(const std::vector<NavigationTabData>& old,
                                                     std::vector<NavigationTabData>& fresh) {
    carry_by_source(old, fresh, &NavigationTabData::image_source, &NavigationTabData::image, &NavigationTabData::has_image);
}

template <>
const std::vector<RecordFields<OptionGroupData>::Field>& RecordFields<OptionGroupData>::fields() {
    using R = OptionGroupData;
    // The options entry is written out because the macros convert a single text, url or number,
    // while this member needs option_list first.
    static const std::vector<Field> table{
        NORTAVINE_TEXT("id", id),
        NORTAVINE_TEXT("label", label),
        NORTAVINE_TEXT("selectedId", selected_id),
        NORTAVINE_VALUE("selectedIndex", selected_index),
        {"options", [](const R& r) { return QVariant(option_list(r.options)); }},
    };
    return table;
}
template <>
void RecordFields<OptionGroupData>::carry_pictures(const std::vector<OptionGroupData>&, std::vector<OptionGroupData>&) {}

template <>
const std::vector<RecordFields<SettingsItemData>::Field>& RecordFields<SettingsItemData>::fields() {
    using R = SettingsItemData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("id", id),
        NORTAVINE_TEXT("label", label),
        NORTAVINE_TEXT("value", value),
        NORTAVINE_TEXT("description", description),
        NORTAVINE_IMAGE("image", image),
        NORTAVINE_VALUE("hasImage", has_image),
        {"options", [](const R& r) { return QVariant(settings_option_list(r.options)); }},
    };
    return table;
}
template <>
void RecordFields<SettingsItemData>::carry_pictures(const std::vector<SettingsItemData>& old,
                                                    std::vector<SettingsItemData>& fresh) {
    carry_by_source(old, fresh, &SettingsItemData::image_source, &SettingsItemData::image, &SettingsItemData::has_image);
}

template <>
const std::vector<RecordFields<CalendarDayData>::Field>& RecordFields<CalendarDayData>::fields() {
    using R = CalendarDayData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("label", label),
        {"marks", [](const R& r) { return QVariant(mark_list(r.marks)); }},
        NORTAVINE_VALUE("entryCount", entry_count),
        NORTAVINE_VALUE("day", day),
        NORTAVINE_VALUE("today", today),
    };
    return table;
}
template <>
void RecordFields<CalendarDayData>::carry_pictures(const std::vector<CalendarDayData>& old, std::vector<CalendarDayData>& fresh) {
    // Days are paired by index, and inside a pair the marks are matched by poster source. After a
    // month change the same index may stand for another date, but a mark still takes a poster only
    // from a mark with the same source. Days beyond the shorter list carry nothing.
    for (std::size_t i = 0; i < std::min(old.size(), fresh.size()); ++i)
        carry_by_source(old[i].marks, fresh[i].marks, &CalendarMarkData::poster_source, &CalendarMarkData::poster,
                        &CalendarMarkData::has_poster);
}

template <>
const std::vector<RecordFields<CalendarEntryData>::Field>& RecordFields<CalendarEntryData>::fields() {
    using R = CalendarEntryData;
    static const std::vector<Field> table{
        NORTAVINE_IMAGE("poster", poster),           NORTAVINE_TEXT("title", title), NORTAVINE_TEXT("meta", meta),
        NORTAVINE_TEXT("description", description), NORTAVINE_VALUE("hasPoster", has_poster),
    };
    return table;
}
template <>
void RecordFields<CalendarEntryData>::carry_pictures(const std::vector<CalendarEntryData>& old,
                                                     std::vector<CalendarEntryData>& fresh) {
    carry_by_source(old, fresh, &CalendarEntryData::poster_source, &CalendarEntryData::poster, &CalendarEntryData::has_poster);
}

template <>
const std::vector<RecordFields<GuideCategoryData>::Field>& RecordFields<GuideCategoryData>::fields() {
    using R = GuideCategoryData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("id", id), NORTAVINE_TEXT("label", label), NORTAVINE_VALUE("count", count),
    };
    return table;
}
template <>
void RecordFields<GuideCategoryData>::carry_pictures(const std::vector<GuideCategoryData>&, std::vector<GuideCategoryData>&) {}

template <>
const std::vector<RecordFields<GuideChannelData>::Field>& RecordFields<GuideChannelData>::fields() {
    using R = GuideChannelData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("number", number),         NORTAVINE_TEXT("name", name),         NORTAVINE_IMAGE("logo", logo),
        NORTAVINE_VALUE("hasCatchUp", has_catch_up), NORTAVINE_VALUE("favourite", favourite), NORTAVINE_VALUE("rowFlag", row_flag),
    };
    return table;
}
template <>
void RecordFields<GuideChannelData>::carry_pictures(const std::vector<GuideChannelData>& old,
                                                    std::vector<GuideChannelData>& fresh) {
    // row_flag goes with logo here, in the place that has_image takes for cards; set_picture
    // writes the same pair.
    carry_by_source(old, fresh, &GuideChannelData::logo_source, &GuideChannelData::logo, &GuideChannelData::row_flag);
}

template <>
const std::vector<RecordFields<EpisodeRowData>::Field>& RecordFields<EpisodeRowData>::fields() {
    using R = EpisodeRowData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("rating", rating),     NORTAVINE_TEXT("label", label),       NORTAVINE_TEXT("overview", overview),
        NORTAVINE_TEXT("released", released), NORTAVINE_TEXT("title", title),       NORTAVINE_IMAGE("still", still),
        NORTAVINE_REAL("progress", progress), NORTAVINE_VALUE("selected", selected), NORTAVINE_VALUE("watched", watched),
    };
    return table;
}
template <>
void RecordFields<EpisodeRowData>::carry_pictures(const std::vector<EpisodeRowData>& old, std::vector<EpisodeRowData>& fresh) {
    // Stills are carried by position, not looked up by source: old sources a, b and fresh sources
    // a, c carry only the first still.
    for (std::size_t i = 0; i < std::min(old.size(), fresh.size()); ++i)
        if (fresh[i].still.empty() && old[i].still_source == fresh[i].still_source) fresh[i].still = old[i].still;
}

template <>
const std::vector<RecordFields<SourceRowData>::Field>& RecordFields<SourceRowData>::fields() {
    using R = SourceRowData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("description", description), NORTAVINE_TEXT("summary", summary),
        NORTAVINE_TEXT("name", name),               NORTAVINE_TEXT("gearText", gear_text),
        NORTAVINE_TEXT("resolution", resolution),   NORTAVINE_TEXT("size", size),
        NORTAVINE_TEXT("features", features),       NORTAVINE_VALUE("bestMatch", best_match),
    };
    return table;
}
template <>
void RecordFields<SourceRowData>::carry_pictures(const std::vector<SourceRowData>&, std::vector<SourceRowData>&) {}

template <>
const std::vector<RecordFields<CastRowData>::Field>& RecordFields<CastRowData>::fields() {
    using R = CastRowData;
    static const std::vector<Field> table{
        NORTAVINE_TEXT("name", name), NORTAVINE_TEXT("role", role), NORTAVINE_IMAGE("photo", photo),
        NORTAVINE_VALUE("hasPhoto", has_photo),
    };
    return table;
}
template <>
void RecordFields<CastRowData>::carry_pictures(const std::vector<CastRowData>& old, std::vector<CastRowData>& fresh) {
    carry_by_source(old, fresh, &CastRowData::photo_source, &CastRowData::photo, &CastRowData::has_photo);
}

template <>
const std::vector<RecordFields<TrailerRowData>::Field>& RecordFields<TrailerRowData>::fields() {
    using R = TrailerRowData;
    static const std::vector<Field> table{NORTAVINE_TEXT("name", name)};
    return table;
}
template <>
void RecordFields<TrailerRowData>::carry_pictures(const std::vector<TrailerRowData>&, std::vector<TrailerRowData>&) {}

// ---- the regions

namespace {

using RegionGetter = QVariant (*)(const PageRegionData&);
// Pairs a role name with the function that reads its value from a region; the position in the
// table decides the role number.
struct RegionField {
    const char* name;
    RegionGetter get;
};

// A value role's number is Qt::UserRole + 1 plus its position here. With Qt::UserRole at 256 and
// 23 entries, these roles run from 257 to 279. An entry added in the middle shifts the ones after
// it; data, roleNames, replace_values, inner_role and hero_role compute their numbers from this
// table and follow along.
const std::vector<RegionField>& region_value_fields() {
    using R = PageRegionData;
    static const std::vector<RegionField> table{
        NORTAVINE_TEXT("kind", kind),
        NORTAVINE_TEXT("title", title),
        NORTAVINE_TEXT("description", description),
        NORTAVINE_TEXT("footnote", footnote),
        NORTAVINE_TEXT("regionId", region_id),
        NORTAVINE_TEXT("query", query),
        NORTAVINE_TEXT("selectedCategory", selected_category),
        NORTAVINE_TEXT("searchText", search_text),
        NORTAVINE_TEXT("earlierAction", earlier_action),
        NORTAVINE_TEXT("laterAction", later_action),
        NORTAVINE_TEXT("emptyMessage", empty_message),
        NORTAVINE_TEXT("previousMonth", previous_month),
        NORTAVINE_TEXT("nextMonth", next_month),
        NORTAVINE_TEXT("icon", icon),
        {"timeLabels", [](const R& r) { return QVariant(model_texts(r.time_labels)); }},
        {"recentSearches", [](const R& r) { return QVariant(model_texts(r.recent_searches)); }},
        {"suggestions", [](const R& r) { return QVariant(model_texts(r.suggestions)); }},
        {"hero", [](const R& r) { return QVariant(hero_item_map(r.hero)); }},
        NORTAVINE_VALUE("leadingBlanks", leading_blanks),
        NORTAVINE_VALUE("selectedDay", selected_day),
        NORTAVINE_REAL("nowOffsetMinutes", now_offset_minutes),
        NORTAVINE_VALUE("hasMore", has_more),
        NORTAVINE_VALUE("wideCards", wide_cards),
    };
    return table;
}

// The inner models, after the value roles.
enum InnerModel {
    // The order is shared with kInnerModelNames and with the roles after the values. A new entry
    // goes before InnerModelCount and also needs a name, a case in region_uses and one in
    // Row::inner.
    InnerDays,
    InnerEntries,
    InnerCards,
    InnerFilterRows,
    InnerCategories,
    InnerChannels,
    InnerTabs,
    InnerSettingsEntries,
    InnerModelCount
};
// The size comes from InnerModelCount, so a forgotten name would still compile and leave a null
// pointer for roleNames.
constexpr const char* kInnerModelNames[InnerModelCount] = {"days",       "entries",  "cards", "filterRows",
                                                           "categories", "channels", "tabs",  "settingsEntries"};

// Continues the numbering after the value roles: 256 + 1 + 23 + 2 gives 282 for InnerCards.
int inner_role(InnerModel which) {
    return Qt::UserRole + 1 + static_cast<int>(region_value_fields().size()) + static_cast<int>(which);
}

// Searches by name so that a reordered table cannot point the change signal at another role. With
// hero at index 17 the result is 274.
int hero_role() {
    const auto& fields = region_value_fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (std::string_view(fields[i].name) == "hero") return Qt::UserRole + 1 + static_cast<int>(i);
    return -1;
}

// Decides from the region's kind which inner models a row gets. Calendar and guide use two each; a
// kind not named here, such as hero, uses none.
bool region_uses(const std::string& kind, InnerModel which) {
    switch (which) {
    case InnerDays:
    case InnerEntries: return kind == "calendar";
    case InnerCards: return kind == "row" || kind == "grid";
    case InnerFilterRows: return kind == "filters";
    case InnerCategories:
    case InnerChannels: return kind == "guide";
    case InnerTabs: return kind == "navigation";
    case InnerSettingsEntries: return kind == "settings-group";
    case InnerModelCount: break;
    }
    return false;
}

#undef NORTAVINE_TEXT
#undef NORTAVINE_IMAGE
#undef NORTAVINE_VALUE
#undef NORTAVINE_REAL

} // namespace

// One region of the page. The model pointers do not own anything: the models are QObject children
// of the PageRegionModel, so a copied or moved Row shares them, and dropping a Row does not delete
// them. That is the task of release.
struct PageRegionModel::Row {
    PageRegionData record; // the value fields; the lists live in the inner models
    ListModel<CalendarDayData>* days = nullptr;
    ListModel<CalendarEntryData>* entries = nullptr;
    ListModel<TitleCardData>* cards = nullptr;
    ListModel<OptionGroupData>* filter_rows = nullptr;
    ListModel<GuideCategoryData>* categories = nullptr;
    ListModel<GuideChannelData>* channels = nullptr;
    ListModel<NavigationTabData>* tabs = nullptr;
    ListModel<SettingsItemData>* settings_entries = nullptr;

    // Lets data and release reach the differently typed models by number. Null means that the
    // region's kind has no such list.
    QObject* inner(InnerModel which) const {
        switch (which) {
        case InnerDays: return days;
        case InnerEntries: return entries;
        case InnerCards: return cards;
        case InnerFilterRows: return filter_rows;
        case InnerCategories: return categories;
        case InnerChannels: return channels;
        case InnerTabs: return tabs;
        case InnerSettingsEntries: return settings_entries;
        case InnerModelCount: break;
        }
        return nullptr;
    }
};

namespace {

// The lists live in the inner models; a kind without a list of its own shows none of them.
void strip_lists(PageRegionData& record) {
    // A list left out here would stay in the stored record as a second copy and go stale as its
    // inner model changes.
    record.days.clear();
    record.entries.clear();
    record.cards.clear();
    record.filter_rows.clear();
    record.categories.clear();
    record.channels.clear();
    record.tabs.clear();
    record.settings_entries.clear();
}

// The identity of a row across updates. Kind is part of it, so a reused row needs the same set of
// inner models as before.
std::pair<std::string, std::string> region_key(const PageRegionData& record) { return {record.kind, record.region_id}; }

// Moves the lists of `record` into the inner models of `row` (made when missing).
template <class Record>
void fill_inner(QObject* owner, ListModel<Record>*& model, bool used, std::vector<Record>& rows) {
    // An unused list stays in the record until strip_lists drops it, so cards sent with the kind
    // hero are discarded.
    if (!used) return;
    // The owner becomes the QObject parent and deletes the model with itself, unless release has
    // done so earlier.
    if (!model) model = new ListModel<Record>(owner);
    model->set_rows(std::move(rows));
    // The content of a moved-from vector is unspecified, so it is emptied explicitly.
    rows.clear();
}

} // namespace

PageRegionModel::PageRegionModel(QObject* parent) : RecordListModel(parent) {}

// Defined here because Row gets its full definition only in this file, and destroying the vector
// of rows needs it. The inner models go with their QObject parent.
PageRegionModel::~PageRegionModel() = default;

int PageRegionModel::rowCount(const QModelIndex& parent) const {
    // A flat list has no child rows, so a valid parent reports zero.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PageRegionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const auto& fields = region_value_fields();
    // Undoes the role numbering: role 282 gives field 25, and 25 - 23 leaves inner 2, the cards.
    // Roles up to Qt::UserRole, such as Qt::DisplayRole, give negative numbers and end in the
    // empty result.
    const int field = role - Qt::UserRole - 1;
    if (field >= 0 && field < static_cast<int>(fields.size())) return fields[static_cast<std::size_t>(field)].get(row.record);
    const int inner = field - static_cast<int>(fields.size());
    // Passed on as a QObject pointer, which QML can use as a model; it is null for a kind without
    // that list.
    if (inner >= 0 && inner < InnerModelCount) return QVariant::fromValue(row.inner(static_cast<InnerModel>(inner)));
    return {};
}

QHash<int, QByteArray> PageRegionModel::roleNames() const {
    QHash<int, QByteArray> names;
    const auto& fields = region_value_fields();
    for (std::size_t i = 0; i < fields.size(); ++i) names.insert(Qt::UserRole + 1 + static_cast<int>(i), fields[i].name);
    for (int i = 0; i < InnerModelCount; ++i) names.insert(inner_role(static_cast<InnerModel>(i)), kInnerModelNames[i]);
    return names;
}

// Builds the row completely before apply announces it, so its lists are already filled when views
// learn of it.
PageRegionModel::Row PageRegionModel::make_row(PageRegionData record) {
    Row row;
    // A reference into record, so it may be read only until record is moved away at the end.
    const std::string& kind = record.kind;
    fill_inner(this, row.days, region_uses(kind, InnerDays), record.days);
    fill_inner(this, row.entries, region_uses(kind, InnerEntries), record.entries);
    fill_inner(this, row.cards, region_uses(kind, InnerCards), record.cards);
    fill_inner(this, row.filter_rows, region_uses(kind, InnerFilterRows), record.filter_rows);
    fill_inner(this, row.categories, region_uses(kind, InnerCategories), record.categories);
    fill_inner(this, row.channels, region_uses(kind, InnerChannels), record.channels);
    fill_inner(this, row.tabs, region_uses(kind, InnerTabs), record.tabs);
    fill_inner(this, row.settings_entries, region_uses(kind, InnerSettingsEntries), record.settings_entries);
    strip_lists(record);
    row.record = std::move(record);
    return row;
}

// deleteLater keeps the models alive until control returns to the event loop, so delegates still
// bound to them during the removal do not hold dangling pointers. The row's own pointers stay set,
// which is why callers drop the row straight afterwards.
void PageRegionModel::release(Row& row) {
    for (int i = 0; i < InnerModelCount; ++i)
        if (QObject* inner = row.inner(static_cast<InnerModel>(i))) inner->deleteLater();
}

// apply calls this once kind and region id have matched, so the inner models made for the row are
// the ones the record needs.
void PageRegionModel::update_row(std::size_t at, PageRegionData record) {
    Row& row = rows_[at];
    // Has to come before replace_values, which overwrites the old hero. Otherwise a fresh record
    // without pictures would blank a hero that is already showing them.
    carry_hero(row.record.hero, record.hero);
    // The inner models stay the same objects and change row by row.
    const std::string& kind = record.kind;
    fill_inner(this, row.days, region_uses(kind, InnerDays), record.days);
    fill_inner(this, row.entries, region_uses(kind, InnerEntries), record.entries);
    fill_inner(this, row.cards, region_uses(kind, InnerCards), record.cards);
    fill_inner(this, row.filter_rows, region_uses(kind, InnerFilterRows), record.filter_rows);
    fill_inner(this, row.categories, region_uses(kind, InnerCategories), record.categories);
    fill_inner(this, row.channels, region_uses(kind, InnerChannels), record.channels);
    fill_inner(this, row.tabs, region_uses(kind, InnerTabs), record.tabs);
    fill_inner(this, row.settings_entries, region_uses(kind, InnerSettingsEntries), record.settings_entries);
    strip_lists(record);
    replace_values(at, std::move(record));
}

// Compares both records through the role getters and reports just the roles whose values differ.
// The result tells whether a change was signalled.
bool PageRegionModel::replace_values(std::size_t at, PageRegionData record) {
    Row& row = rows_[at];
    QList<int> roles;
    const auto& fields = region_value_fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].get(row.record) != fields[i].get(record)) roles.append(Qt::UserRole + 1 + static_cast<int>(i));
    // Stored even when no role differs, because the record also has members without a role, such
    // as the hero's source addresses, that later matching reads. The comparison above needs the
    // old record, so it has to be finished by now.
    row.record = std::move(record);
    if (roles.isEmpty()) return false;
    const QModelIndex changed = index(static_cast<int>(at));
    // Sent after the store, since connected views may call data at once and must read the new
    // values.
    emit dataChanged(changed, changed, roles);
    return true;
}

// Edits one region through a callback on a copy, which keeps the stored record intact for the
// comparison in replace_values. The callback sees empty lists, and whatever it puts into them is
// dropped. An unknown region gives false, and so does a change that no role shows.
bool PageRegionModel::update_values(std::size_t region, const std::function<void(PageRegionData&)>& change) {
    if (region >= rows_.size()) return false;
    PageRegionData record = rows_[region].record;
    change(record);
    strip_lists(record); // the lists belong to the inner models
    // Kind and id are what the row stands for: they stay.
    record.kind = rows_[region].record.kind;
    // Another kind would not fit the inner models made for the row, and another id would break the
    // match in the next apply.
    record.region_id = rows_[region].record.region_id;
    return replace_values(region, std::move(record));
}

// Walks the new list once; after step j, rows 0 to j stand for regions 0 to j. From A, B, C to A,
// C: A is updated, then at j = 1 the match is 2, so B is removed and C updated. From A, B to B, A:
// A is removed on the way to B and then inserted as a new row with new inner models, since rows
// are not moved.
void PageRegionModel::apply(std::vector<PageRegionData> regions) {
    const std::size_t before = rows_.size();
    for (std::size_t j = 0; j < regions.size(); ++j) {
        // The first row from here on that keeps the region's kind and id takes it; the rows
        // skipped on the way to it are gone from the page.
        std::size_t match = j;
        while (match < rows_.size() && region_key(rows_[match].record) != region_key(regions[j])) ++match;
        if (match < rows_.size()) {
            if (match > j) {
                // The announced range is inclusive while erase excludes its end: j = 1 and match =
                // 3 announce rows 1 to 2 and erase the same two.
                beginRemoveRows(QModelIndex(), static_cast<int>(j), static_cast<int>(match) - 1);
                for (std::size_t k = j; k < match; ++k) release(rows_[k]);
                rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(j), rows_.begin() + static_cast<std::ptrdiff_t>(match));
                endRemoveRows();
            }
            // After the removal the matched row sits at index j.
            update_row(j, std::move(regions[j]));
        } else {
            // No row from j on matches. The old rows there move back by one and can still be
            // matched by a later region.
            Row row = make_row(std::move(regions[j]));
            beginInsertRows(QModelIndex(), static_cast<int>(j), static_cast<int>(j));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(j), std::move(row));
            endInsertRows();
        }
    }
    // Rows left past the new length were taken by no region and go in one block. Moving the
    // elements out did not change regions.size().
    if (rows_.size() > regions.size()) {
        beginRemoveRows(QModelIndex(), static_cast<int>(regions.size()), static_cast<int>(rows_.size()) - 1);
        for (std::size_t k = regions.size(); k < rows_.size(); ++k) release(rows_[k]);
        rows_.resize(regions.size());
        endRemoveRows();
    }
    // Measured against the start, so swapping one region for another sends row signals but no
    // countChanged.
    if (rows_.size() != before) emit countChanged();
}

// An empty list skips the loop and reaches the removal at the end of apply, so the inner models
// are released as in other updates.
void PageRegionModel::clear() { apply({}); }

// Puts a full region together again by copying the lists back from the inner models. Changes to
// the result do not reach the model, and an index past the end gives a default record.
PageRegionData PageRegionModel::record(std::size_t at) const {
    if (at >= rows_.size()) return {};
    const Row& row = rows_[at];
    PageRegionData record = row.record;
    if (row.days) record.days = row.days->rows();
    if (row.entries) record.entries = row.entries->rows();
    if (row.cards) record.cards = row.cards->rows();
    if (row.filter_rows) record.filter_rows = row.filter_rows->rows();
    if (row.categories) record.categories = row.categories->rows();
    if (row.channels) record.channels = row.channels->rows();
    if (row.tabs) record.tabs = row.tabs->rows();
    if (row.settings_entries) record.settings_entries = row.settings_entries->rows();
    return record;
}

// The model belongs to this object and is deleted after its row goes, so a pointer kept across
// apply may dangle.
TitleCardModel* PageRegionModel::cards(std::size_t at) const { return at < rows_.size() ? rows_[at].cards : nullptr; }

// Replaces the whole hero, source addresses included, and signals only the hero role. Data that
// compares equal, or a region of another kind, gives false and no signal.
bool PageRegionModel::set_hero(std::size_t region, const HeroItemData& hero) {
    if (region >= rows_.size() || rows_[region].record.kind != "hero" || rows_[region].record.hero == hero) return false;
    rows_[region].record.hero = hero;
    const QModelIndex at = index(static_cast<int>(region));
    emit dataChanged(at, at, {hero_role()});
    return true;
}

// Changes a copy and leaves the kind and equality checks to set_hero. An empty url clears the logo
// and its flag.
bool PageRegionModel::set_hero_logo(std::size_t region, const QString& url) {
    if (region >= rows_.size()) return false;
    HeroItemData hero = rows_[region].record.hero;
    hero.logo = url.toStdString();
    hero.logo_loaded = !url.isEmpty();
    return set_hero(region, hero);
}

// Without an item the url goes to the hero's backdrop, otherwise to that item in the region's
// picture list. An empty url removes the picture and lowers its flag.
bool PageRegionModel::set_picture(std::size_t region, std::optional<std::size_t> item, const QString& url) {
    if (region >= rows_.size()) return false;
    Row& row = rows_[region];
    const std::string text = url.toStdString();
    const bool shown = !text.empty();
    if (!item) {
        HeroItemData hero = row.record.hero;
        hero.backdrop = text;
        hero.backdrop_loaded = shown;
        return set_hero(region, hero);
    }
    const std::size_t at = *item;
    // region_uses gives a kind at most one of the five models tested from here on, so the order of
    // the tests decides nothing. For a calendar the item counts within entries, not days, and for
    // a guide within channels, not categories.
    if (row.cards) return row.cards->update_row(at, [&](TitleCardData& card) { card.image = text;
            card.has_image = shown; });
    if (row.tabs) return row.tabs->update_row(at, [&](NavigationTabData& tab) { tab.image = text;
            tab.has_image = shown; });
    if (row.settings_entries)
        return row.settings_entries->update_row(at, [&](SettingsItemData& entry) { entry.image = text;
            entry.has_image = shown; });
    if (row.entries)
        return row.entries->update_row(at, [&](CalendarEntryData& entry) { entry.poster = text;
            entry.has_poster = shown; });
    if (row.channels)
        return row.channels->update_row(at, [&](GuideChannelData& channel) { channel.logo = text;
            channel.row_flag = shown; });
    // Reached for kinds without a picture list, such as filters.
    return false;
}

// Several rows may share one address, so the whole page is searched instead of stopping at the
// first hit. The result counts the hits that reported a change.
int PageRegionModel::set_pictures_for_source(const std::string& source, const QString& url) {
    // An empty source would match rows that have no address and give them this picture.
    if (source.empty()) return 0;
    int changed = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Row& row = rows_[r];
        // Backdrop and logo are tested separately, as both may come from the same address.
        if (row.record.hero.backdrop_source == source) changed += set_picture(r, std::nullopt, url) ? 1 : 0;
        if (row.record.hero.logo_source == source) changed += set_hero_logo(r, url) ? 1 : 0;
        // Generic because the five models hold different record types; a null model, meaning a
        // kind without that list, is skipped.
        const auto each = [&](auto* model, auto source_of) {
            if (!model) return;
            // rows() is read afresh for each index because set_picture changes the same model
            // during the loop.
            for (std::size_t i = 0; i < model->rows().size(); ++i)
                if (source_of(model->rows()[i]) == source) changed += set_picture(r, i, url) ? 1 : 0;
        };
        each(row.cards, [](const TitleCardData& card) { return card.image_source; });
        each(row.tabs, [](const NavigationTabData& tab) { return tab.image_source; });
        each(row.settings_entries, [](const SettingsItemData& entry) { return entry.image_source; });
        each(row.entries, [](const CalendarEntryData& entry) { return entry.poster_source; });
        each(row.channels, [](const GuideChannelData& channel) { return channel.logo_source; });
    }
    return changed;
}

} // namespace nortavine::desktop
