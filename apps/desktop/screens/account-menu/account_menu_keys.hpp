// The account menu's rules for QML (import Nortavine): the singleton `AccountMenuKeys` answers
// what a key or an activation does to the menu, which part the cursor is on, the row numbers, the
// labels, where the panel stands and how its account list scrolls to fit the window. It only
// wraps core/account_menu.hpp.
//
// The menu's state travels as a map {users, current, canAdd, signInIndex, addingUser,
// pendingPower, row, column}; a step comes back as the same map plus {accepted, effect, index,
// powerAction}. Effects: "" / "close" / "switchUser" / "editPassword" / "submitPassword" /
// "editName" / "submitName" / "openSettings" / "confirmPower". Parts: "" / "user" /
// "signInField" / "signInButton" / "addUser" / "newUserField" / "newUserButton" / "power" /
// "yes" / "cancel" / "settings".
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class AccountMenuKeys final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double panelWidth READ panel_width CONSTANT)

public:
    static AccountMenuKeys* instance();
    static AccountMenuKeys* create(QQmlEngine*, QJSEngine*);

    double panel_width() const;

    // `key` is a Qt key code; `rowHasPassword` is the flag of the account under the cursor; `typed`:
    // the key is a character typed on a keyboard (its text one typeable character, no Control or
    // Alt held).
    Q_INVOKABLE QVariantMap pressed(int key, const QVariantMap& state, bool rowHasPassword, bool typed = false) const;
    Q_INVOKABLE QVariantMap activate(const QVariantMap& state, const QString& part, int index, bool rowHasPassword) const;
    // {part, index} under the cursor.
    Q_INVOKABLE QVariantMap target(const QVariantMap& state) const;
    // {signIn, addUser, newUser, power, settings}
    Q_INVOKABLE QVariantMap rows(const QVariantMap& state) const;
    Q_INVOKABLE QString rowLabel(const QString& name, const QString& avatar, bool current, bool hasPassword) const;
    Q_INVOKABLE QString powerQuestion(const QString& action) const;
    Q_INVOKABLE QPointF panelPlace(bool topBarLayout, double windowWidth, double windowHeight, double panelHeight) const;
    // {view, panel}: the account list's visible height and the panel's, for the list's full
    // height `accounts` and the rest of the panel `rest`.
    Q_INVOKABLE QVariantMap listFit(double windowHeight, double accounts, double rest) const;
    // The cursor's row when it is in the account list, else -1.
    Q_INVOKABLE int listRow(const QVariantMap& state) const;
    // The list's scroll that keeps [top, bottom) of its content in view.
    Q_INVOKABLE double listScroll(double scroll, double view, double content, double top, double bottom) const;

private:
    explicit AccountMenuKeys(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
