/*
 * Carries the add-on list's questions from QML to the core functions and their answers back.
 * Helpers in the unnamed namespace turn key codes, part names, flags and row maps into core types,
 * and others turn focus stops and edits into maps. The object holds no list of its own: QML sends
 * the rows, flags or addresses with each call, and applies the returned edits and focus stops
 * itself.
 */
#include "screens/settings/addon_list_rules.hpp"

#include "screens/settings/core/addon_list.hpp"

#include <QQmlEngine>

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {
namespace {

// Only the four arrows are told apart. Other keys, Escape and Return among them, arrive at the
// core as Other.
ListKey addon_list_key(int key) {
    switch (key) {
    case Qt::Key_Up: return ListKey::Up;
    case Qt::Key_Down: return ListKey::Down;
    case Qt::Key_Left: return ListKey::Left;
    case Qt::Key_Right: return ListKey::Right;
    default: return ListKey::Other;
    }
}

// Goes by the view's length, not by a closing null character, and copies the text into the
// QString.
QString addon_list_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The index of a flag is the index of its row, so an entry that does not convert is kept as false
// and not left out.
std::vector<bool> addon_list_flags(const QVariantList& list) {
    std::vector<bool> flags;
    flags.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& value : list) flags.push_back(value.toBool());
    return flags;
}

// Case matters, and a name that fits none of the three gives None. A new part needs its word both
// here and in addon_stop_map, or it would be lost on the way back from QML.
AddonPart addon_part_named(const QString& name) {
    if (name == QLatin1String("remove")) return AddonPart::Remove;
    if (name == QLatin1String("field")) return AddonPart::Field;
    if (name == QLatin1String("install")) return AddonPart::Install;
    return AddonPart::None;
}

QVariantMap addon_stop_map(const AddonStop& stop) {
    QString part;
    switch (stop.part) {
    case AddonPart::None: break;
    case AddonPart::Remove: part = QStringLiteral("remove"); break;
    case AddonPart::Field: part = QStringLiteral("field"); break;
    case AddonPart::Install: part = QStringLiteral("install"); break;
    }
    // Only a remove stop belongs to a row: {Remove, 3} keeps row 3, while {Install, 3} is returned
    // with row -1.
    return {{QStringLiteral("part"), part}, {QStringLiteral("row"), stop.part == AddonPart::Remove ? stop.row : -1}};
}

std::vector<AddonEntry> addon_entries_of(const QVariantList& list) {
    std::vector<AddonEntry> rows;
    rows.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& value : list) {
        const QVariantMap map = value.toMap();
        // Filled by position, so the order must follow the fields of AddonEntry. Three strings
        // stand in a row, and swapping two would compile and show the wrong text. A missing key
        // gives an empty string or false.
        rows.push_back({map.value(QStringLiteral("name")).toString().toStdString(),
                        map.value(QStringLiteral("description")).toString().toStdString(),
                        map.value(QStringLiteral("address")).toString().toStdString(),
                        map.value(QStringLiteral("removable")).toBool()});
    }
    return rows;
}

// The keys mirror those read by addon_entries_of, so rows survive the trip to QML and back.
QVariantMap addon_entry_map(const AddonEntry& row) {
    return {{QStringLiteral("name"), QString::fromStdString(row.name)},
            {QStringLiteral("description"), QString::fromStdString(row.description)},
            {QStringLiteral("address"), QString::fromStdString(row.address)},
            {QStringLiteral("removable"), row.removable}};
}

QString addon_edit_name(ListEditKind kind) { return QString::fromLatin1(list_edit_name(kind)); }

} // namespace

AddonListRules* AddonListRules::instance() {
    static AddonListRules* global = new AddonListRules();
    return global;
}

AddonListRules* AddonListRules::create(QQmlEngine*, QJSEngine*) {
    AddonListRules* global = instance();
    // A singleton returned by create would by default belong to the engine and be destroyed with
    // it, while the static pointer in instance() stayed set.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString AddonListRules::installHeading() const { return addon_list_text(kAddonInstallHeading); }
QString AddonListRules::installHint() const { return addon_list_text(kAddonInstallHint); }
QString AddonListRules::addressPlaceholder() const { return addon_list_text(kAddonAddressPlaceholder); }
QString AddonListRules::addressName() const { return addon_list_text(kAddonAddressName); }
QString AddonListRules::installLabel() const { return addon_list_text(kAddonInstallLabel); }

QString AddonListRules::installButtonLabel(bool installing) const {
    return addon_list_text(addon_install_label(installing));
}
QString AddonListRules::removeLabel() const { return addon_list_text(kAddonRemoveLabel); }

QString AddonListRules::rowDetail(const QString& description, const QString& address) const {
    return QString::fromStdString(addon_row_detail(description.toStdString(), address.toStdString()));
}

// The core rule takes a whole entry, so one is built with three empty strings and the flag. This
// holds only while the rule looks at nothing but the flag; if it came to read the name or address,
// those would have to be passed in here.
bool AddonListRules::showsRemove(bool removable) const { return addon_row_removable({{}, {}, {}, removable}); }

double AddonListRules::fieldWidth(double blockWidth, double buttonWidth) const {
    return addon_field_width(blockWidth, buttonWidth);
}

// The addresses are converted in list order and handed over with the sent one as plain text. No
// trimming or change of case happens here, so what counts as the same address is up to the core.
bool AddonListRules::installListed(const QString& sent, const QVariantList& addresses) const {
    std::vector<std::string> shown;
    shown.reserve(static_cast<std::size_t>(addresses.size()));
    for (const QVariant& value : addresses) shown.push_back(value.toString().toStdString());
    return addon_install_listed(sent.toStdString(), shown);
}

// With Qt::Key_Up, part "field" and row -1, the core receives {Field, -1} and ListKey::Up. If it
// answers None, QML gets an empty part and row -1.
QVariantMap AddonListRules::keyTarget(int key, const QVariantList& removables, const QString& part, int row) const {
    return addon_stop_map(addon_key_target(addon_list_flags(removables), {addon_part_named(part), row}, addon_list_key(key)));
}

QVariantMap AddonListRules::focusAfterRemoval(const QVariantList& removables, int removedRow) const {
    return addon_stop_map(addon_focus_after_removal(addon_list_flags(removables), removedRow));
}

QVariantList AddonListRules::edits(const QVariantList& shown, const QVariantList& fresh) const {
    QVariantList out;
    // Both lists are converted in full before they are compared, and neither QML list is altered.
    // The row in each result is a complete entry, so QML needs no lookup in the fresh list to show
    // it.
    for (const AddonEdit& edit : addon_list_edits(addon_entries_of(shown), addon_entries_of(fresh)))
        out.append(QVariantMap{{QStringLiteral("op"), addon_edit_name(edit.kind)},
                               {QStringLiteral("at"), edit.at},
                               {QStringLiteral("from"), edit.from},
                               {QStringLiteral("row"), addon_entry_map(edit.row)}});
    return out;
}

} // namespace nortavine::desktop
