// The account page's rules for QML (import Nortavine): the singleton `AccountPageRules` answers
// the page's title and description, which of its pieces exist, its header and form heights and
// what the password sign-in hands on. It only wraps core/account_page.hpp.
//
// The page's state travels as a map {accountsAvailable, signedIn, masterExists, isMaster,
// lockOpen, accountName, accountCount, chosenIndex, chosenHasPassword}; the pieces come back as
// {title, description, signOut, chooser, signIn, masterForm, lockForm, accountsOnDevice}.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class AccountPageRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AccountPageRules* instance();
    static AccountPageRules* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString title(const QVariantMap& state) const;
    Q_INVOKABLE QString description(const QVariantMap& state) const;
    Q_INVOKABLE QVariantMap pieces(const QVariantMap& state) const;
    // Down from "Sign out" goes to the accounts on this device's name field.
    Q_INVOKABLE bool signOutDownToDeviceList(const QVariantMap& state) const;
    Q_INVOKABLE double headerHeight(double textHeight, bool signOut) const;
    Q_INVOKABLE double formHeight(double headerHeight, double rowHeight) const;
    // {send, row}
    Q_INVOKABLE QVariantMap signInRequest(int chosenIndex, int accountCount) const;

private:
    explicit AccountPageRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
