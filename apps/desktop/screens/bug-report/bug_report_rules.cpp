/*
 * Translates between the dialog's QML and the core's rules: Qt key codes become ReportKey values,
 * and result structs become maps or strings that QML can read. The cursor is not kept here; QML
 * passes its row and button in with each key and takes the new ones from the answer.
 */
#include "screens/bug-report/bug_report_rules.hpp"

#include "screens/bug-report/core/bug_report.hpp"

#include "nortavine/network/website.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {
namespace {

// Return, Enter and Space fall to Other, which the core leaves unaccepted. Shift+Tab arrives from
// Qt as Key_Backtab, so both Tab directions need their own case to be swallowed.
ReportKey report_key(int key) {
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Back: return ReportKey::Close;
    case Qt::Key_Up: return ReportKey::Up;
    case Qt::Key_Down: return ReportKey::Down;
    case Qt::Key_Left: return ReportKey::Left;
    case Qt::Key_Right: return ReportKey::Right;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return ReportKey::Swallow;
    default: return ReportKey::Other;
    }
}

QVariantMap cursor_map(ReportCursor cursor) {
    return {{QStringLiteral("row"), cursor.row}, {QStringLiteral("button"), cursor.button}};
}

} // namespace

BugReportRules* BugReportRules::instance() {
    static BugReportRules* global = new BugReportRules();
    return global;
}

BugReportRules* BugReportRules::create(QQmlEngine*, QJSEngine*) {
    BugReportRules* global = instance();
    // The static pointer must stay valid whatever happens to the engine, so the engine may not own
    // the object.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

QString BugReportRules::site() const {
    // Read once at the first call and then kept, which fits the property being CONSTANT: QML is
    // not told of later changes.
    static const QString site = QString::fromStdString(maker_website().host_name);
    return site;
}

QVariantMap BugReportRules::pressed(int key, int row, int button, bool hasText) const {
    // Down from the field with text, {0, 0}, gives row 1, button 1, accepted true and close false.
    const ReportKeyResult result = report_key_pressed({row, button}, report_key(key), hasText);
    QVariantMap answer = cursor_map(result.cursor);
    answer.insert(QStringLiteral("accepted"), result.accepted);
    answer.insert(QStringLiteral("close"), result.close);
    return answer;
}

QVariantMap BugReportRules::entryAccepted(bool keyboardMode, bool hasText) const {
    // With the pointer in use the map has no "row" or "button", so the caller has to look at
    // "submit" before reading a cursor.
    if (!keyboardMode) return {{QStringLiteral("submit"), true}};
    QVariantMap answer = cursor_map(report_cursor_after_entry(hasText));
    answer.insert(QStringLiteral("submit"), false);
    return answer;
}

bool BugReportRules::canSend(bool sending, const QString& description) const {
    return report_can_send(sending, description.toStdString());
}

QString BugReportRules::entryAnswer(int mine, int latest, bool accepted) const {
    switch (report_entry_answer(mine, latest, accepted)) {
    case ReportEntryAnswer::Ignore: return QStringLiteral("ignore");
    case ReportEntryAnswer::Cancelled: return QStringLiteral("cancelled");
    case ReportEntryAnswer::Take: return QStringLiteral("take");
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new enumerator is left out.
    return QStringLiteral("ignore");
}

bool BugReportRules::opensEntry(int key) const {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

bool BugReportRules::endsTyping(int key) const { return key == Qt::Key_Escape || key == Qt::Key_Back; }

double BugReportRules::panelWidth(double available) const { return report_panel_width(available); }

double BugReportRules::fieldWidth(double panel) const { return report_field_width(panel); }

QString BugReportRules::explanation() const {
    return QString::fromStdString(bug_report_explanation(site().toStdString()));
}

} // namespace nortavine::desktop
