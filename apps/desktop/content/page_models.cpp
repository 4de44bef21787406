/*
 * Turns page records into Qt list models for QML. Tables of role names and getters drive both the
 * flat record lists and the region model, whose rows keep plain values in a record and their lists
 * in inner models. New regions enter through `apply`, which matches them to rows by kind and id,
 * so that a kept row keeps its inner model objects and the pictures already landed. Later changes
 * go through the update and picture setters, which report changed roles instead of rebuilding
 * rows. Role numbers follow table positions, so the value fields, `kInnerLists` and `Row::inner`
 * have to stay in step.
 */
#include "content/page_models.hpp"

#include <QStringList>
#include <QUrl>
#include <QVariantList>

#include <array>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>

namespace nortavine::desktop {
namespace {

QString model_text(const std::string& text) { return QString::fromStdString(text); }
QUrl model_image(const std::string& url) { return url.empty() ? QUrl() : QUrl(QString::fromStdString(url)); }

QStringList model_texts(const std::vector<std::string>& texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& text : texts) list.append(model_text(text));
    return list;
}

// Where a record keeps its picture: the address it is loaded from, the url shown once it has
// landed, and the flag QML reads with it. A record without a picture has no slot.
template <class Record>
struct PictureSlot {
    std::string Record::*source = nullptr;
    std::string Record::*url = nullptr;
    bool Record::*flag = nullptr;
};
// The primary template leaves its pointers null, which is how `has_picture` recognises a record
// without a slot. A record type gains picture handling by getting a specialisation here.
template <class Record>
constexpr PictureSlot<Record> picture_slot{};
template <>
constexpr PictureSlot<TitleCardData> picture_slot<TitleCardData>{&TitleCardData::image_source, &TitleCardData::image,
                                                                 &TitleCardData::has_image};
template <>
constexpr PictureSlot<NavigationTabData> picture_slot<NavigationTabData>{
    &NavigationTabData::image_source, &NavigationTabData::image, &NavigationTabData::has_image};
template <>
constexpr PictureSlot<SettingsItemData> picture_slot<SettingsItemData>{&SettingsItemData::image_source, &SettingsItemData::image,
                                                                       &SettingsItemData::has_image};
template <>
constexpr PictureSlot<CalendarMarkData> picture_slot<CalendarMarkData>{
    &CalendarMarkData::poster_source, &CalendarMarkData::poster, &CalendarMarkData::has_poster};
template <>
constexpr PictureSlot<CalendarEntryData> picture_slot<CalendarEntryData>{
    &CalendarEntryData::poster_source, &CalendarEntryData::poster, &CalendarEntryData::has_poster};
// A channel's picture flag is `row_flag`, so setting or clearing a logo also changes the "rowFlag"
// role.
template <>
constexpr PictureSlot<GuideChannelData> picture_slot<GuideChannelData>{&GuideChannelData::logo_source, &GuideChannelData::logo,
                                                                       &GuideChannelData::row_flag};
template <>
constexpr PictureSlot<CastRowData> picture_slot<CastRowData>{&CastRowData::photo_source, &CastRowData::photo,
                                                             &CastRowData::has_photo};

template <class Record>
constexpr bool has_picture = picture_slot<Record>.source != nullptr;

// A landed picture (url and its flag) carried over to fresh rows with the same address.
template <class Record>
void carry_pictures_of(const std::vector<Record>& old, std::vector<Record>& fresh) {
    // For a record without a slot the whole body is discarded at compile time, so the null member
    // pointers are not used and the call does nothing.
    if constexpr (has_picture<Record>) {
        constexpr PictureSlot<Record> slot = picture_slot<Record>;
        if (old.empty()) return;
        // Keyed by source address, not by position, so a picture follows its address when rows are
        // reordered, inserted or removed.
        std::unordered_map<std::string, std::pair<std::string, bool>> shown;
        // Rows without an address or without a landed url are left out, so a fresh row with an
        // empty address finds nothing below. When two old rows share an address, `emplace` keeps
        // the first.
        for (const Record& row : old)
            if (!(row.*slot.source).empty() && !(row.*slot.url).empty())
                shown.emplace(row.*slot.source, std::pair{row.*slot.url, row.*slot.flag});
        if (shown.empty()) return;
        for (Record& row : fresh) {
            // A fresh row that already brings its own url keeps it.
            if (!(row.*slot.url).empty()) continue;
            const auto found = shown.find(row.*slot.source);
            if (found == shown.end()) continue;
            row.*slot.url = found->second.first;
            row.*slot.flag = found->second.second;
        }
    }
}

// A day's marks keep theirs, day by day.
void carry_pictures_of(const std::vector<CalendarDayData>& old, std::vector<CalendarDayData>& fresh) {
    // Days are paired by index, while the marks within a pair are matched by address. With 30 old
    // days and 31 fresh ones, the last fresh day takes nothing over.
    for (std::size_t i = 0; i < std::min(old.size(), fresh.size()); ++i) carry_pictures_of(old[i].marks, fresh[i].marks);
}

// An episode's still stays with its position while the address is the same.
void carry_pictures_of(const std::vector<EpisodeRowData>& old, std::vector<EpisodeRowData>& fresh) {
    for (std::size_t i = 0; i < std::min(old.size(), fresh.size()); ++i)
        if (fresh[i].still.empty() && old[i].still_source == fresh[i].still_source) {
            fresh[i].still = old[i].still;
            fresh[i].has_still = old[i].has_still;
        }
}

void set_mark_picture(CalendarMarkData& mark, const std::string& url) {
    mark.poster = url;
    mark.has_poster = !url.empty();
}

// Rewrites the picture of row `at` of `model`; answers whether a role changed.
template <class Record>
bool set_row_picture(ListModel<Record>& model, std::size_t at, const std::string& url) {
    constexpr PictureSlot<Record> slot = picture_slot<Record>;
    // Url and flag are written in the same change, so QML does not see one without the other; an
    // empty url takes the picture away and lowers the flag.
    return model.update_row(at, [&](Record& row) {
        row.*slot.url = url;
        row.*slot.flag = !url.empty();
    });
}

// Backdrop and logo are judged separately: a hero with a new backdrop address but the same logo
// address keeps only the logo. What the fresh record already carries is left alone.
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

// These entries expect an alias `R` for the record type at the place of use. The lambdas capture
// nothing, so they convert to plain function pointers such as `RegionGetter`.
#define NORTAVINE_TEXT(role, member) {role, [](const R& r) { return QVariant(model_text(r.member)); }}
#define NORTAVINE_IMAGE(role, member) {role, [](const R& r) { return QVariant(model_image(r.member)); }}
#define NORTAVINE_VALUE(role, member) {role, [](const R& r) { return QVariant(r.member); }}
// Widened to double, the number type of QML's JavaScript.
#define NORTAVINE_REAL(role, member) {role, [](const R& r) { return QVariant(static_cast<double>(r.member)); }}

// The options go out as a list of maps, a copy made at each read. QML sees a changed option only
// when the whole role is announced as changed.
QVariantList option_list(const std::vector<OptionData>& options) {
    QVariantList list;
    for (const OptionData& option : options)
        list.append(QVariantMap{{QStringLiteral("id"), model_text(option.id)}, {QStringLiteral("label"), model_text(option.label)}});
    return list;
}

QVariantList settings_option_list(const std::vector<SettingsOptionData>& options) {
    QVariantList list;
    for (const SettingsOptionData& option : options)
        list.append(
            QVariantMap{{QStringLiteral("value"), model_text(option.value)}, {QStringLiteral("label"), model_text(option.label)}});
    return list;
}

QVariantList programme_list(const std::vector<GuideProgrammeData>& cells) {
    QVariantList list;
    list.reserve(static_cast<qsizetype>(cells.size()));
    for (const GuideProgrammeData& cell : cells)
        list.append(QVariantMap{{QStringLiteral("title"), model_text(cell.title)},
                                {QStringLiteral("timeText"), model_text(cell.time_text)},
                                {QStringLiteral("category"), model_text(cell.category)},
                                {QStringLiteral("description"), model_text(cell.description)},
                                {QStringLiteral("progress"), static_cast<double>(cell.progress)},
                                {QStringLiteral("offsetMinutes"), static_cast<double>(cell.offset_minutes)},
                                {QStringLiteral("lengthMinutes"), static_cast<double>(cell.length_minutes)},
                                {QStringLiteral("hasCatchUp"), cell.has_catch_up},
                                {QStringLiteral("onAir"), cell.on_air},
                                {QStringLiteral("finished"), cell.finished}});
    return list;
}

// Only the shown url goes out, not `poster_source`; a view learns that a poster has landed from
// `hasPoster`.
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

// Collects the row's roles under their names through the virtual `data`, so it serves both flat
// records and regions. The map is a snapshot and does not follow later changes; a row out of range
// gives an empty map.
QVariantMap RecordListModel::get(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    QVariantMap map;
    const QModelIndex at = index(row, 0);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it) map.insert(QString::fromUtf8(it.value()), data(at, it.key()));
    return map;
}

void RecordListModel::want(int row) {
    if (row < 0 || row >= rowCount()) return;
    // `wanted_rows_` is kept sorted and free of duplicates, which this binary search relies on.
    // With {2, 5}, wanting 4 gives {2, 4, 5}; wanting 5 again leaves the list as it is.
    const auto at = std::lower_bound(wanted_rows_.begin(), wanted_rows_.end(), row);
    if (at == wanted_rows_.end() || *at != row) wanted_rows_.insert(at, row);
    // Emitted for a repeated row too, so a listener has to cope with the same row more than once.
    emit wanted(row);
}

// ---- the roles of each record

// The roles of `Record` (`R` in the entries), and its pictures carried over to fresh rows.
#define NORTAVINE_RECORD(Record, ...)                                                                                \
    template <>                                                                                                      \
    const std::vector<RecordFields<Record>::Field>& RecordFields<Record>::fields() {                                 \
        using R = Record;                                                                                            \
        static const std::vector<Field> table{__VA_ARGS__};                                                          \
        return table;                                                                                                \
    }                                                                                                                \
    template <>                                                                                                      \
    void RecordFields<Record>::carry_pictures(const std::vector<Record>& old, std::vector<Record>& fresh) {          \
        carry_pictures_of(old, fresh);                                                                               \
    }

// Each use specialises both the role table and the picture carrying. The table is a function
// static, built on the first call, so the returned reference stays valid. For days and episodes
// the plain overloads of `carry_pictures_of` win over the template; the other records go through
// the template, which does nothing when there is no slot.
NORTAVINE_RECORD(TitleCardData, NORTAVINE_TEXT("marker", marker), NORTAVINE_TEXT("badge", badge),
                 NORTAVINE_TEXT("subtitle", subtitle), NORTAVINE_TEXT("title", title), NORTAVINE_IMAGE("image", image),
                 NORTAVINE_REAL("progress", progress), NORTAVINE_VALUE("nonTitle", non_title),
                 NORTAVINE_VALUE("hasMenu", has_menu), NORTAVINE_VALUE("hasImage", has_image))
NORTAVINE_RECORD(NavigationTabData, NORTAVINE_TEXT("label", label), NORTAVINE_TEXT("target", target),
                 NORTAVINE_IMAGE("image", image), NORTAVINE_VALUE("hasImage", has_image))
NORTAVINE_RECORD(OptionGroupData, NORTAVINE_TEXT("id", id), NORTAVINE_TEXT("label", label),
                 NORTAVINE_TEXT("selectedId", selected_id), NORTAVINE_VALUE("selectedIndex", selected_index),
                 {"options", [](const R& r) { return QVariant(option_list(r.options)); }})
NORTAVINE_RECORD(SettingsItemData, NORTAVINE_TEXT("id", id), NORTAVINE_TEXT("label", label), NORTAVINE_TEXT("value", value),
                 NORTAVINE_TEXT("description", description), NORTAVINE_IMAGE("image", image),
                 NORTAVINE_VALUE("hasImage", has_image),
                 {"options", [](const R& r) { return QVariant(settings_option_list(r.options)); }})
NORTAVINE_RECORD(CalendarDayData, NORTAVINE_TEXT("label", label),
                 {"marks", [](const R& r) { return QVariant(mark_list(r.marks)); }},
                 NORTAVINE_VALUE("entryCount", entry_count), NORTAVINE_VALUE("gameCount", game_count),
                 NORTAVINE_VALUE("day", day), NORTAVINE_VALUE("today", today))
NORTAVINE_RECORD(CalendarEntryData, NORTAVINE_IMAGE("poster", poster), NORTAVINE_TEXT("title", title),
                 NORTAVINE_TEXT("meta", meta), NORTAVINE_TEXT("description", description),
                 NORTAVINE_VALUE("hasPoster", has_poster))
NORTAVINE_RECORD(GuideCategoryData, NORTAVINE_TEXT("id", id), NORTAVINE_TEXT("label", label), NORTAVINE_VALUE("count", count))
NORTAVINE_RECORD(GuideChannelData, {"programmes", [](const R& r) { return QVariant(programme_list(r.programmes)); }},
                 NORTAVINE_TEXT("number", number), NORTAVINE_TEXT("name", name), NORTAVINE_IMAGE("logo", logo),
                 NORTAVINE_VALUE("hasCatchUp", has_catch_up), NORTAVINE_VALUE("favourite", favourite),
                 NORTAVINE_VALUE("rowFlag", row_flag))
NORTAVINE_RECORD(EpisodeRowData, NORTAVINE_TEXT("rating", rating), NORTAVINE_TEXT("label", label),
                 NORTAVINE_TEXT("overview", overview), NORTAVINE_TEXT("released", released), NORTAVINE_TEXT("title", title),
                 NORTAVINE_TEXT("subtitle", subtitle), NORTAVINE_IMAGE("still", still), NORTAVINE_REAL("progress", progress),
                 NORTAVINE_VALUE("hasStill", has_still), NORTAVINE_VALUE("selected", selected),
                 NORTAVINE_VALUE("watched", watched))
NORTAVINE_RECORD(SeasonChipData, NORTAVINE_TEXT("label", label), NORTAVINE_VALUE("number", number))
NORTAVINE_RECORD(SourceRowData, NORTAVINE_TEXT("description", description), NORTAVINE_TEXT("summary", summary),
                 NORTAVINE_TEXT("name", name), NORTAVINE_TEXT("gearText", gear_text), NORTAVINE_TEXT("resolution", resolution),
                 NORTAVINE_TEXT("size", size), NORTAVINE_TEXT("features", features), NORTAVINE_VALUE("bestMatch", best_match),
                 NORTAVINE_VALUE("downloadable", downloadable))
NORTAVINE_RECORD(CastRowData, NORTAVINE_TEXT("name", name), NORTAVINE_TEXT("role", role), NORTAVINE_IMAGE("photo", photo),
                 NORTAVINE_VALUE("hasPhoto", has_photo))
NORTAVINE_RECORD(TrailerRowData, NORTAVINE_TEXT("name", name))

#undef NORTAVINE_RECORD

// ---- the regions

namespace {

using RegionGetter = QVariant (*)(const PageRegionData&);
// A role name with the function that reads its value. `changed_roles` gets the same table as
// `data`, so one entry here is enough both to show a field and to have its changes reported.
struct RegionField {
    const char* name;
    RegionGetter get;
};

// An entry's position is its role: index 0 is `Qt::UserRole + 1`. A new entry shifts the roles
// after it, including those of the inner lists, so they are computed from this table and should
// not be written as fixed numbers elsewhere.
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
        NORTAVINE_TEXT("target", target),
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

// Looks the role up by name, so it survives a reordering of the table. With "hero" at index 18 and
// `Qt::UserRole` being 256, it is 275.
int hero_role() {
    const auto& fields = region_value_fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (std::string_view(fields[i].name) == "hero") return Qt::UserRole + 1 + static_cast<int>(i);
    return -1;
}

// One list of a region, shown by an inner model: its role (after the value roles, in the order
// of `kInnerLists`), the record's list, and the kinds of region that have it.
template <class Record>
struct InnerList {
    const char* name;
    std::vector<Record> PageRegionData::*list;
    std::array<std::string_view, 2> kinds;

    bool used_by(const std::string& kind) const {
        // A list used by a single kind leaves the second slot empty. Without the emptiness check,
        // a region whose kind is empty would match that slot and get inner models for such lists.
        return std::ranges::any_of(kinds, [&](std::string_view each) { return !each.empty() && each == kind; });
    }
};

// The order has to match the tuple in `Row::inner`: role names come from here, while `inner_at`
// counts through that tuple. Each record type may appear only once, because the models are fetched
// from the tuple by type.
constexpr std::tuple kInnerLists{
    InnerList<CalendarDayData>{"days", &PageRegionData::days, {"calendar"}},
    InnerList<CalendarEntryData>{"entries", &PageRegionData::entries, {"calendar"}},
    InnerList<TitleCardData>{"cards", &PageRegionData::cards, {"row", "grid"}},
    InnerList<OptionGroupData>{"filterRows", &PageRegionData::filter_rows, {"filters"}},
    InnerList<GuideCategoryData>{"categories", &PageRegionData::categories, {"guide"}},
    InnerList<GuideChannelData>{"channels", &PageRegionData::channels, {"guide"}},
    InnerList<NavigationTabData>{"tabs", &PageRegionData::tabs, {"navigation"}},
    InnerList<SettingsItemData>{"settingsEntries", &PageRegionData::settings_entries, {"settings-group"}},
};
constexpr int kInnerListCount = static_cast<int>(std::tuple_size_v<decltype(kInnerLists)>);

// Calls `visit(list)` for each entry of `kInnerLists`, in order.
template <class Visit>
void for_each_inner_list(Visit&& visit) {
    // The comma fold visits the entries from left to right, which callers that count along, such
    // as `roleNames`, depend on.
    std::apply([&](const auto&... list) { (visit(list), ...); }, kInnerLists);
}

// The inner lists' roles start right after the value fields. With 24 of those, "days" (0) is 281
// and "cards" (2) is 283.
int inner_role(int which) { return Qt::UserRole + 1 + static_cast<int>(region_value_fields().size()) + which; }

#undef NORTAVINE_TEXT
#undef NORTAVINE_IMAGE
#undef NORTAVINE_VALUE
#undef NORTAVINE_REAL

} // namespace

// The pointers do not own: the inner models are children of the `PageRegionModel`, and dropping a
// row has to go through `release` first. A default-made row starts with them all null, as the
// tuple value-initialises its elements.
struct PageRegionModel::Row {
    PageRegionData record; // the value fields; the lists live in the inner models
    // The inner models in the order of `kInnerLists`; null where the kind has no such list.
    std::tuple<ListModel<CalendarDayData>*, ListModel<CalendarEntryData>*, ListModel<TitleCardData>*,
               ListModel<OptionGroupData>*, ListModel<GuideCategoryData>*, ListModel<GuideChannelData>*,
               ListModel<NavigationTabData>*, ListModel<SettingsItemData>*>
        inner;

    // Returns a reference to the pointer, so that `move_lists` can store a newly created model
    // through it.
    template <class Record>
    ListModel<Record>*& model() {
        return std::get<ListModel<Record>*>(inner);
    }
    template <class Record>
    ListModel<Record>* model() const {
        return std::get<ListModel<Record>*>(inner);
    }
    // Finds a model by its position in the tuple, as a plain `QObject`. The counter matches at
    // most once; an index outside the tuple gives null, as does a list the kind does not have.
    QObject* inner_at(int which) const {
        QObject* found = nullptr;
        int i = 0;
        std::apply([&](auto*... models) { ((found = i++ == which ? models : found), ...); }, inner);
        return found;
    }
    // Calls `visit(list, model)` for each list of a region with the row's inner model of it.
    template <class Visit>
    void each_inner(Visit&& visit) {
        for_each_inner_list([&]<class Record>(const InnerList<Record>& list) { visit(list, model<Record>()); });
    }
    template <class Visit>
    void each_inner(Visit&& visit) const {
        for_each_inner_list([&]<class Record>(const InnerList<Record>& list) { visit(list, model<Record>()); });
    }
};

namespace {

// The identity of a region across updates: `apply` reuses a row only when both parts are equal.
std::pair<std::string, std::string> region_key(const PageRegionData& record) { return {record.kind, record.region_id}; }

} // namespace

PageRegionModel::PageRegionModel(QObject* parent) : RecordListModel(parent) {}

// Defined here because `Row` is only complete in this file, and destroying `rows_` needs the
// complete type.
PageRegionModel::~PageRegionModel() = default;

int PageRegionModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a row has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PageRegionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Row& row = rows_[static_cast<std::size_t>(index.row())];
    const auto& fields = region_value_fields();
    // Undoes the role numbering. Role 283 gives field 26, beyond the 24 value fields, and so inner
    // list 2, "cards". Roles below the first one give a negative field and fall through to the
    // empty value.
    const int field = role - Qt::UserRole - 1;
    if (field >= 0 && field < static_cast<int>(fields.size())) return fields[static_cast<std::size_t>(field)].get(row.record);
    const int inner = field - static_cast<int>(fields.size());
    // Handed out as an object pointer, so QML binds to the live inner model and follows its own
    // row signals. It is null when the region's kind has no such list.
    if (inner >= 0 && inner < kInnerListCount) return QVariant::fromValue(row.inner_at(inner));
    return {};
}

QHash<int, QByteArray> PageRegionModel::roleNames() const {
    QHash<int, QByteArray> names;
    const auto& fields = region_value_fields();
    for (std::size_t i = 0; i < fields.size(); ++i) names.insert(Qt::UserRole + 1 + static_cast<int>(i), fields[i].name);
    int which = 0;
    for_each_inner_list([&](const auto& list) { names.insert(inner_role(which++), list.name); });
    return names;
}

// The lists have to leave the record before it is moved into the row; afterwards there would be
// nothing left to hand to the inner models.
PageRegionModel::Row PageRegionModel::make_row(PageRegionData record) {
    Row row;
    move_lists(row, record);
    row.record = std::move(record);
    return row;
}

// Moves the lists of `record` into the row's inner models, creating a model at first use and
// refilling it later. Views bound to a model therefore keep the same object across updates. A list
// that does not belong to the record's kind is dropped.
void PageRegionModel::move_lists(Row& row, PageRegionData& record) {
    row.each_inner([&](const auto& list, auto*& model) {
        auto& items = record.*list.list;
        if (list.used_by(record.kind)) {
            if (!model) {
                // Parented to this model, so an inner model that is not released earlier goes away
                // with it.
                model = new std::remove_reference_t<decltype(*model)>(this);
                RecordListModel* inner = model;
                // The row is looked up when the signal arrives, because inserts and removals shift
                // rows and a captured index would go stale. A released model that still waits for
                // its deletion is in no row any more, so its signals lead to nothing.
                connect(inner, &RecordListModel::wanted, this, [this, inner](int item) {
                    for (std::size_t r = 0; r < rows_.size(); ++r)
                        for (int i = 0; i < kInnerListCount; ++i)
                            if (rows_[r].inner_at(i) == inner) {
                                emit itemWanted(static_cast<int>(r), item);
                                return;
                            }
                });
            }
            model->set_rows(std::move(items));
        }
        items.clear(); // the lists live in the inner models
    });
}

// `deleteLater` puts the deletion off until control returns to the event loop, so a view or a
// running signal may still hold the model for now. The row keeps its pointers, so the caller has
// to drop it right afterwards.
void PageRegionModel::release(Row& row) {
    for (int i = 0; i < kInnerListCount; ++i)
        if (QObject* inner = row.inner_at(i)) inner->deleteLater();
}

void PageRegionModel::update_row(std::size_t at, PageRegionData record) {
    Row& row = rows_[at];
    // Has to come before `replace_values` compares the records: otherwise a backdrop already on
    // screen would be overwritten with the fresh record's empty url and reported as a change.
    carry_hero(row.record.hero, record.hero);
    // The inner models stay the same objects and change row by row.
    move_lists(row, record);
    replace_values(at, std::move(record));
}

// Expects a record whose lists are already emptied, and a valid `at`. It stores the values and
// announces just the roles that differ; the answer tells whether there were any.
bool PageRegionModel::replace_values(std::size_t at, PageRegionData record) {
    Row& row = rows_[at];
    // Compared before the assignment below, which overwrites the old values.
    const QList<int> roles = changed_roles(region_value_fields(), row.record, record);
    row.record = std::move(record);
    if (roles.isEmpty()) return false;
    const QModelIndex changed = index(static_cast<int>(at));
    emit dataChanged(changed, changed, roles);
    return true;
}

// Lets `change` edit a copy, so the old record is still there to compare with. The copy's lists
// are empty, and whatever `change` puts into them is thrown away; list entries have to be changed
// through their inner models.
bool PageRegionModel::update_values(std::size_t region, const std::function<void(PageRegionData&)>& change) {
    if (region >= rows_.size()) return false;
    PageRegionData record = rows_[region].record;
    change(record);
    for_each_inner_list([&](const auto& list) { (record.*list.list).clear(); }); // the lists belong to the inner models
    // Kind and id are what the row stands for: they stay.
    record.kind = rows_[region].record.kind;
    record.region_id = rows_[region].record.region_id;
    return replace_values(region, std::move(record));
}

bool PageRegionModel::update_guide_channel(std::size_t region, std::size_t channel,
                                           const std::function<void(GuideChannelData&)>& change) {
    if (region >= rows_.size()) return false;
    ListModel<GuideChannelData>* channels = rows_[region].model<GuideChannelData>();
    // False as well when the region is not a guide, since it then has no channel model.
    return channels && channels->update_row(channel, change);
}

// Brings the rows in line with `regions` in one pass; after step j, rows 0 to j stand for the
// first j + 1 regions. From rows A, B, C to regions A, C, D: A is updated, B is removed to reach
// C, and D is inserted. A swap is not seen as a move: from A, B to B, A, the old A is removed and
// a new one with new inner models is inserted.
void PageRegionModel::apply(std::vector<PageRegionData> regions) {
    const std::size_t before = rows_.size();
    for (std::size_t j = 0; j < regions.size(); ++j) {
        // The first row from here on that keeps the region's kind and id takes it; the rows
        // skipped on the way to it are gone from the page.
        std::size_t match = j;
        while (match < rows_.size() && region_key(rows_[match].record) != region_key(regions[j])) ++match;
        if (match < rows_.size()) {
            if (match > j) {
                // The end of the range is inclusive in Qt but exclusive in `erase`: with j = 1 and
                // match = 3, rows 1 and 2 go.
                beginRemoveRows(QModelIndex(), static_cast<int>(j), static_cast<int>(match) - 1);
                for (std::size_t k = j; k < match; ++k) release(rows_[k]);
                rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(j), rows_.begin() + static_cast<std::ptrdiff_t>(match));
                endRemoveRows();
            }
            update_row(j, std::move(regions[j]));
        } else {
            // Built before the insertion is announced, so that between begin and end only `rows_`
            // changes.
            Row row = make_row(std::move(regions[j]));
            beginInsertRows(QModelIndex(), static_cast<int>(j), static_cast<int>(j));
            rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(j), std::move(row));
            endInsertRows();
        }
    }
    // Whatever is left beyond the last region matched nothing. The elements of `regions` have been
    // moved from by now, but its size still holds.
    if (rows_.size() > regions.size()) {
        beginRemoveRows(QModelIndex(), static_cast<int>(regions.size()), static_cast<int>(rows_.size()) - 1);
        for (std::size_t k = regions.size(); k < rows_.size(); ++k) release(rows_[k]);
        rows_.resize(regions.size());
        endRemoveRows();
    }
    // Compares only the totals, so replacing one region with another changes rows without a count
    // signal.
    if (rows_.size() != before) emit countChanged();
}

void PageRegionModel::clear() { apply({}); }

// The reverse of `move_lists`: a copy of the values with the lists read back from the inner
// models, including pictures that have landed since. A row out of range gives a default record.
PageRegionData PageRegionModel::record(std::size_t at) const {
    if (at >= rows_.size()) return {};
    const Row& row = rows_[at];
    PageRegionData record = row.record;
    row.each_inner([&](const auto& list, auto* model) {
        if (model) record.*list.list = model->rows();
    });
    return record;
}

// The model still belongs to this one and lasts only as long as its row, so callers should not
// keep the pointer across `apply`. Regions other than "row" and "grid" give null.
TitleCardModel* PageRegionModel::cards(std::size_t at) const {
    return at < rows_.size() ? rows_[at].model<TitleCardData>() : nullptr;
}

std::string PageRegionModel::kind(std::size_t at) const { return at < rows_.size() ? rows_[at].record.kind : std::string(); }

// `day` is an index into the region's day rows. An index outside them still becomes the selected
// day and its entries are shown; only the posters are not taken over.
bool PageRegionModel::show_calendar_day(std::size_t region, int day, std::vector<CalendarEntryData> entries) {
    if (region >= rows_.size() || rows_[region].record.kind != "calendar") return false;
    Row& row = rows_[region];
    // The posters that have landed on the day's marks show in its rows at once.
    if (const auto* days = row.model<CalendarDayData>(); days && day >= 0 && static_cast<std::size_t>(day) < days->rows().size())
        for (CalendarEntryData& entry : entries)
            for (const CalendarMarkData& mark : days->rows()[static_cast<std::size_t>(day)].marks)
                if (entry.poster.empty() && !mark.poster.empty() && mark.poster_source == entry.poster_source) {
                    // The entry's poster is no longer empty after this, so the first matching mark
                    // wins.
                    entry.poster = mark.poster;
                    entry.has_poster = mark.has_poster;
                }
    // The entries are replaced before the selected day is announced, so a view that reacts to
    // "selectedDay" already finds that day's rows.
    if (auto* shown = row.model<CalendarEntryData>()) shown->set_rows(std::move(entries));
    PageRegionData record = row.record;
    record.selected_day = day;
    replace_values(region, std::move(record));
    // True means the region is a calendar, not that something changed.
    return true;
}

bool PageRegionModel::set_hero(std::size_t region, const HeroItemData& hero) {
    // An equal hero is turned away too, so setting the same picture twice sends no second signal.
    if (region >= rows_.size() || rows_[region].record.kind != "hero" || rows_[region].record.hero == hero) return false;
    rows_[region].record.hero = hero;
    const QModelIndex at = index(static_cast<int>(region));
    // The hero is one role holding a map, so a change to any part of it announces the whole map.
    emit dataChanged(at, at, {hero_role()});
    return true;
}

// Edits a copy and leaves the check of the kind, the comparison and the signal to `set_hero`. An
// empty url takes the logo away again.
bool PageRegionModel::set_hero_logo(std::size_t region, const QString& url) {
    if (region >= rows_.size()) return false;
    HeroItemData hero = rows_[region].record.hero;
    hero.logo = url.toStdString();
    hero.logo_loaded = !url.isEmpty();
    return set_hero(region, hero);
}

// Without an `item` the url is the hero's backdrop; with one, it is the picture of that row in the
// region's list. An empty url removes the picture in both cases.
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
    // The one list of the region whose entries have pictures.
    bool changed = false;
    // A plain assignment to `changed` is enough, because no kind has more than one inner list with
    // a picture slot. A calendar's days have no slot, so here an item of a calendar means one of
    // its entries.
    row.each_inner([&]<class Record>(const InnerList<Record>&, ListModel<Record>* model) {
        if constexpr (has_picture<Record>)
            if (model) changed = set_row_picture(*model, *item, text);
    });
    return changed;
}

// Shows a landed picture wherever its address is used, on all regions. The result counts changed
// places, with a hero's backdrop and logo counted apart and a calendar day counted once, however
// many of its marks changed.
int PageRegionModel::set_pictures_for_source(const std::string& source, const QString& url) {
    // An empty address would match each record that has no picture at all.
    if (source.empty()) return 0;
    int changed = 0;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        Row& row = rows_[r];
        // Both checks run, since a hero may use the same address for backdrop and logo. Regions of
        // other kinds are turned away in `set_hero`.
        if (row.record.hero.backdrop_source == source) changed += set_picture(r, std::nullopt, url) ? 1 : 0;
        if (row.record.hero.logo_source == source) changed += set_hero_logo(r, url) ? 1 : 0;
        row.each_inner([&]<class Record>(const InnerList<Record>&, ListModel<Record>* model) {
            if constexpr (has_picture<Record>) {
                if (!model) return;
                for (std::size_t i = 0; i < model->rows().size(); ++i)
                    if (model->rows()[i].*picture_slot<Record>.source == source) changed += set_picture(r, i, url) ? 1 : 0;
            }
        });
        // A calendar day's marks: the day's row is rewritten with its marks' new pictures.
        if (auto* days = row.model<CalendarDayData>()) {
            // Marks are nested inside a day's row and have no model of their own, so `set_picture`
            // cannot reach them. Changing them through the day's `update_row` lets the day's
            // "marks" role be announced.
            for (std::size_t i = 0; i < days->rows().size(); ++i)
                changed += days->update_row(i, [&](CalendarDayData& day) {
                    for (CalendarMarkData& mark : day.marks)
                        if (mark.poster_source == source) set_mark_picture(mark, url.toStdString());
                })
                               ? 1
                               : 0;
        }
    }
    return changed;
}

} // namespace nortavine::desktop
