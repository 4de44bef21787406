/*
 * Translates between QML's loosely typed values and the typed C++ values of the core list
 * functions, which make the decisions. A call runs its QVariant lists, strings and Qt key codes
 * through the helpers in the unnamed namespace, passes the result to the core, and turns the
 * answer back into a string, map or list. Nothing is remembered between calls: QML hands over the
 * full widths, flags or rows each time, so the methods can be called in any order.
 */
#include "screens/settings/account_list_rules.hpp"

#include "screens/settings/core/account_list.hpp"

#include <QQmlEngine>

#include <string_view>
#include <vector>

namespace nortavine::desktop {
namespace {

// A key without a case here still reaches the core as Other, so the core decides what happens to
// it and not this mapping.
ListKey account_list_key(int key) {
    switch (key) {
    case Qt::Key_Up: return ListKey::Up;
    case Qt::Key_Down: return ListKey::Down;
    case Qt::Key_Left: return ListKey::Left;
    case Qt::Key_Right: return ListKey::Right;
    default: return ListKey::Other;
    }
}

// Kept apart from account_list_key because the delete question also tells Escape and Back from the
// other keys, which the lists would see as Other.
QuestionKey account_question_key(int key) {
    switch (key) {
    case Qt::Key_Up: return QuestionKey::Up;
    case Qt::Key_Down: return QuestionKey::Down;
    case Qt::Key_Left: return QuestionKey::Left;
    case Qt::Key_Right: return QuestionKey::Right;
    case Qt::Key_Escape: return QuestionKey::Escape;
    case Qt::Key_Back: return QuestionKey::Back;
    default: return QuestionKey::Other;
    }
}

// Keeps length and order, since the position of a width is what ties it to its pill. An entry that
// does not convert becomes 0 and still takes its place: 120, "x", 80 gives 120, 0, 80.
std::vector<double> account_list_widths(const QVariantList& list) {
    std::vector<double> widths;
    widths.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& value : list) widths.push_back(value.toDouble());
    return widths;
}

// One flag per row in row order. An entry that does not convert counts as false, so the rows after
// it keep their indexes.
std::vector<bool> account_list_flags(const QVariantList& list) {
    std::vector<bool> flags;
    flags.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& value : list) flags.push_back(value.toBool());
    return flags;
}

// The length is passed along because a string_view need not end in a null character. fromUtf8
// copies the bytes, so the result does not depend on how long the view lives.
QString account_list_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The match is exact and case-sensitive. An empty or unknown name becomes None, which
// device_stop_map writes back as an empty part.
DevicePart device_part_named(const QString& name) {
    if (name == QLatin1String("delete")) return DevicePart::Delete;
    if (name == QLatin1String("field")) return DevicePart::Field;
    if (name == QLatin1String("add")) return DevicePart::Add;
    return DevicePart::None;
}

QVariantMap device_stop_map(const DeviceStop& stop) {
    QString part;
    // Without a default case, a compiler that warns about unhandled enum values points here when
    // DevicePart gains one. The words must match those in device_part_named, because QML hands a
    // returned part back in on the next key.
    switch (stop.part) {
    case DevicePart::None: break;
    case DevicePart::Delete: part = QStringLiteral("delete"); break;
    case DevicePart::Field: part = QStringLiteral("field"); break;
    case DevicePart::Add: part = QStringLiteral("add"); break;
    }
    // The row counts only for a delete stop. {Delete, 2} becomes part "delete", row 2, while
    // {Field, 2} becomes part "field", row -1.
    return {{QStringLiteral("part"), part}, {QStringLiteral("row"), stop.part == DevicePart::Delete ? stop.row : -1}};
}

std::vector<AccountEntry> account_entries_of(const QVariantList& list) {
    std::vector<AccountEntry> rows;
    rows.reserve(static_cast<std::size_t>(list.size()));
    for (const QVariant& value : list) {
        // A value that is not a map gives an empty one, so its row gets an empty name and false
        // flags instead of being skipped. That keeps the row indexes equal to those of the QML
        // list.
        const QVariantMap map = value.toMap();
        // The braces fill AccountEntry by position. The three flags share a type, so swapping two
        // of them would still compile and quietly mix up their meaning.
        rows.push_back({map.value(QStringLiteral("name")).toString().toStdString(),
                        map.value(QStringLiteral("hasPassword")).toBool(), map.value(QStringLiteral("master")).toBool(),
                        map.value(QStringLiteral("signedIn")).toBool()});
    }
    return rows;
}

// Writes the same keys that account_entries_of reads, so a row taken from an edit can later be
// passed back as part of the shown list.
QVariantMap account_entry_map(const AccountEntry& row) {
    return {{QStringLiteral("name"), QString::fromStdString(row.name)},
            {QStringLiteral("hasPassword"), row.has_password},
            {QStringLiteral("master"), row.master},
            {QStringLiteral("signedIn"), row.signed_in}};
}

QString account_edit_name(ListEditKind kind) { return QString::fromLatin1(list_edit_name(kind)); }

} // namespace

AccountListRules* AccountListRules::instance() {
    // Built on the first call; C++ makes this initialisation run once even if several threads
    // arrive together. Nothing here deletes the object, so the pointer can be kept.
    static AccountListRules* global = new AccountListRules();
    return global;
}

AccountListRules* AccountListRules::create(QQmlEngine*, QJSEngine*) {
    AccountListRules* global = instance();
    // The QML engine would otherwise own the singleton it gets from create and delete it on
    // shutdown, leaving instance() with a dangling pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString AccountListRules::pillLabel(const QString& name, bool master) const {
    return QString::fromStdString(chooser_pill_label(name.toStdString(), master));
}

QString AccountListRules::kindText(bool master) const { return account_list_text(account_kind_text(master)); }

bool AccountListRules::deletable(bool master) const { return account_row_deletable(master); }

bool AccountListRules::asksBeforeDelete(bool signedIn) const { return account_delete_asks_first(signedIn); }

QString AccountListRules::deleteQuestion(const QString& name) const {
    return QString::fromStdString(account_delete_question(name.toStdString()));
}

// Both labels back CONSTANT properties, which have no change signal. Bindings would not notice a
// text that changed while the program runs.
QString AccountListRules::deleteConfirmLabel() const { return account_list_text(kAccountDeleteConfirmLabel); }

QString AccountListRules::deleteCancelLabel() const { return account_list_text(kAccountDeleteCancelLabel); }

QVariantMap AccountListRules::pillLayout(const QVariantList& nameWidths, double rowWidth) const {
    const PillLayout layout = chooser_pill_layout(account_list_widths(nameWidths), rowWidth);
    QVariantList places;
    for (const PillPlace& place : layout.places)
        places.append(QVariantMap{{QStringLiteral("x"), place.x},
                                  {QStringLiteral("y"), place.y},
                                  {QStringLiteral("width"), place.width},
                                  {QStringLiteral("line"), place.line}});
    return {{QStringLiteral("places"), places}, {QStringLiteral("lines"), layout.lines}, {QStringLiteral("height"), layout.height}};
}

double AccountListRules::chooserHeight(double headingHeight, double pillsHeight) const {
    return chooser_height(headingHeight, pillsHeight);
}

double AccountListRules::rowHeight(double columnHeight, bool deletable) const {
    return device_row_height(columnHeight, deletable);
}

// The wrap is worked out anew because it decides which pill lies above or below another. Pass the
// same widths and row width as to pillLayout, or the focus follows a different wrap from the one
// on screen.
int AccountListRules::chooserKeyTarget(int key, int from, const QVariantList& nameWidths, double rowWidth) const {
    return chooser_key_target(chooser_pill_layout(account_list_widths(nameWidths), rowWidth), from, account_list_key(key));
}

// For Qt::Key_Down with part "delete" and row 1, the core gets the stop {Delete, 1} and
// ListKey::Down. The row is handed in unchanged for the other parts too; only the answer has it
// reset to -1.
QVariantMap AccountListRules::deviceKeyTarget(int key, const QVariantList& masters, const QString& part, int row) const {
    return device_stop_map(device_key_target(account_list_flags(masters), {device_part_named(part), row}, account_list_key(key)));
}

QVariantMap AccountListRules::focusAfterRemoval(const QVariantList& masters, int removedRow) const {
    return device_stop_map(device_focus_after_removal(account_list_flags(masters), removedRow));
}

QString AccountListRules::questionKey(int key) const {
    switch (delete_question_key(account_question_key(key))) {
    // Leaves the switch for the empty string at the end, which is false in a QML condition, so the
    // caller can test the answer directly.
    case QuestionMove::PassOn: break;
    case QuestionMove::Stay: return QStringLiteral("stay");
    case QuestionMove::Close: return QStringLiteral("close");
    case QuestionMove::ToConfirm: return QStringLiteral("confirm");
    case QuestionMove::ToCancel: return QStringLiteral("cancel");
    }
    return {};
}

QVariantList AccountListRules::edits(const QVariantList& shown, const QVariantList& fresh) const {
    QVariantList out;
    // Edits are handed on in the order the core lists them. Each map has all four keys whatever
    // its op, so QML can read them without checking that they exist.
    for (const ListEdit& edit : account_list_edits(account_entries_of(shown), account_entries_of(fresh)))
        out.append(QVariantMap{{QStringLiteral("op"), account_edit_name(edit.kind)},
                               {QStringLiteral("at"), edit.at},
                               {QStringLiteral("from"), edit.from},
                               {QStringLiteral("row"), account_entry_map(edit.row)}});
    return out;
}

} // namespace nortavine::desktop
