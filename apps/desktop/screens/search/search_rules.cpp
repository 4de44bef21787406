/*
 * Turns the page's calls into calls of plain C++ rules and carries the answers back in Qt types.
 * Text goes in as UTF-8 or UTF-32, numbers pass through unchanged, and enum answers become fixed
 * words. The object keeps no data of its own, so its methods can be called in any order. C++
 * callers and the QML engine share one instance.
 */
#include "screens/search/search_rules.hpp"

#include "screens/search/core/search_page.hpp"

#include <QQmlEngine>
#include <QVariantMap>

#include <string>

namespace nortavine::desktop {
namespace {

// The length goes along because a string_view need not end in a zero byte.
QString search_rules_text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

SearchRules* SearchRules::instance() {
    // Built on the first call and never deleted, so the pointer stays valid until the process
    // ends.
    static SearchRules* global = new SearchRules();
    return global;
}

SearchRules* SearchRules::create(QQmlEngine*, QJSEngine*) {
    SearchRules* global = instance();
    // An engine takes ownership of the singleton its factory returns unless told otherwise.
    // Without this line it would delete the shared object when it goes down, and instance() would
    // keep a dangling pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

double SearchRules::field_height() const { return kSearchFieldHeight; }
double SearchRules::column_spacing() const { return kSearchColumnSpacing; }
double SearchRules::heading_height() const { return kSuggestionHeadingHeight; }
double SearchRules::row_height() const { return kSuggestionRowHeight; }
double SearchRules::row_spacing() const { return kSuggestionSpacing; }
int SearchRules::field_row() const { return kSearchFieldRow; }
int SearchRules::first_suggestion_row() const { return kSearchFirstSuggestionRow; }

double SearchRules::columnWidth(double pageWidth) const { return search_column_width(pageWidth); }

bool SearchRules::listsRecent(const QString& query) const {
    const std::string text = query.toStdString();
    return search_lists_recent(text);
}

QString SearchRules::heading(const QString& query) const {
    const std::string text = query.toStdString();
    return search_rules_text(search_list_heading(text));
}

QString SearchRules::rowIcon(const QString& query) const {
    const std::string text = query.toStdString();
    return search_rules_text(search_row_icon(text));
}

double SearchRules::rowsHeight(int count) const { return search_rows_height(count); }
double SearchRules::rowTop(int index) const { return search_row_top(index); }
double SearchRules::rowsViewHeight(double room, int count) const { return search_rows_view_height(room, count); }

double SearchRules::rowsScroll(double scroll, double viewHeight, int count, int index) const {
    return search_rows_scroll(scroll, viewHeight, count, index);
}

QVariant SearchRules::focusAfterRows(const QString& zone, int group, int row, int index, int section, int count) const {
    const std::string zone_text = zone.toStdString();
    // The names differ on the two sides: QML's group and index are the position's region and
    // column. With section 0 and one row left, {0, 9, 2} in "content" comes back as group 0, row
    // 7, index 0.
    const auto target = search_focus_after_rows(zone_text, FocusPosition{group, row, index}, section, count);
    // An invalid QVariant is what QML sees as undefined.
    if (!target) return {};
    return QVariantMap{{QStringLiteral("group"), target->region},
                       {QStringLiteral("row"), target->row},
                       {QStringLiteral("index"), target->column}};
}

QString SearchRules::entryOutcome(int ownRequest, int endedRequest, bool confirmed) const {
    switch (search_field_entry(ownRequest, endedRequest, confirmed)) {
    case SearchFieldEntry::Confirmed: return QStringLiteral("confirmed");
    case SearchFieldEntry::Cancelled: return QStringLiteral("cancelled");
    case SearchFieldEntry::NotOurs: break;
    }
    return QStringLiteral("not-ours");
}

QString SearchRules::typedKey(int key, const QString& text, int modifiers) const {
    // Shift is not in the mask, so a capital still counts as typed text.
    const bool shortcut = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    // Backspace types "\b" on most systems; the key code decides where the text is left out.
    const std::u32string typed = key == Qt::Key_Backspace ? std::u32string(U"\b") : text.toStdU32String();
    // In UTF-32 a letter outside the first plane is one unit, not a surrogate pair, so the rule
    // judges whole characters.
    switch (search_typed_key(typed, shortcut)) {
    case SearchTypedKey::Type: return QStringLiteral("type");
    case SearchTypedKey::Delete: return QStringLiteral("delete");
    case SearchTypedKey::Nothing: break;
    }
    return QString();
}

} // namespace nortavine::desktop
