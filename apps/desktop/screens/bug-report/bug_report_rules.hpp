// The bug report dialog's rules for QML (import Nortavine): the singleton `BugReportRules`
// answers what a key does to the dialog's cursor, whether "Send" can be pressed, what the
// description field makes of a finished text entry, the panel's and the field's widths, and the
// explanation naming the website the report goes to. It only wraps core/bug_report.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class BugReportRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The website the report goes to, as the explanation names it ("nortavine.app").
    Q_PROPERTY(QString site READ site CONSTANT)

public:
    static BugReportRules* instance();
    static BugReportRules* create(QQmlEngine*, QJSEngine*);

    QString site() const;

    // A key (a Qt key code) the dialog's own handler gets: {row, button, accepted, close}.
    Q_INVOKABLE QVariantMap pressed(int key, int row, int button, bool hasText) const;
    // A text came back from the text entry: {submit} when the pointer is in use, else the cursor
    // {row, button} on the buttons.
    Q_INVOKABLE QVariantMap entryAccepted(bool keyboardMode, bool hasText) const;
    Q_INVOKABLE bool canSend(bool sending, const QString& description) const;
    // "ignore", "cancelled" or "take".
    Q_INVOKABLE QString entryAnswer(int mine, int latest, bool accepted) const;
    // Return, Enter or Space: the field opens the text entry.
    Q_INVOKABLE bool opensEntry(int key) const;
    // Escape or Back: typing in the field ends.
    Q_INVOKABLE bool endsTyping(int key) const;
    Q_INVOKABLE double panelWidth(double available) const;
    Q_INVOKABLE double fieldWidth(double panel) const;
    Q_INVOKABLE QString explanation() const;

private:
    explicit BugReportRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
