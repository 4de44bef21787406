// The account page's list rules for QML (import Nortavine): the singleton `AccountListRules`
// answers what the chooser's pills and the rows of the accounts on this device say, how the pills
// wrap, where an arrow key takes the focus (in the delete question too), and which edits lay a fresh account list over the one
// shown. It only wraps screens/settings/core/account_list.hpp.
//
// Account rows travel as maps {name, hasPassword, master, signedIn}. Focus stops of the accounts on this
// device travel as {part, row}: part "delete" (row: the account's row), "field", "add", or "" for
// none (the key then goes on to the frame). A pill layout comes back as {places: [{x, y, width,
// line}], lines, height}; edits as [{op: "remove" | "move" | "insert" | "change", at, from, row}].
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class AccountListRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString deleteConfirmLabel READ deleteConfirmLabel CONSTANT)
    Q_PROPERTY(QString deleteCancelLabel READ deleteCancelLabel CONSTANT)

public:
    static AccountListRules* instance();
    static AccountListRules* create(QQmlEngine*, QJSEngine*);

    Q_INVOKABLE QString pillLabel(const QString& name, bool master) const;
    Q_INVOKABLE QString kindText(bool master) const;
    Q_INVOKABLE bool deletable(bool master) const;
    // Whether a row's "Delete" asks first (the signed-in account's), and what it asks.
    Q_INVOKABLE bool asksBeforeDelete(bool signedIn) const;
    Q_INVOKABLE QString deleteQuestion(const QString& name) const;
    QString deleteConfirmLabel() const;
    QString deleteCancelLabel() const;
    // `nameWidths`: the natural width of each pill's name, in the accounts' order.
    Q_INVOKABLE QVariantMap pillLayout(const QVariantList& nameWidths, double rowWidth) const;
    Q_INVOKABLE double chooserHeight(double headingHeight, double pillsHeight) const;
    Q_INVOKABLE double rowHeight(double columnHeight, bool deletable) const;
    // `key` is a Qt key code. The pill the focus goes to, -1 for none.
    Q_INVOKABLE int chooserKeyTarget(int key, int from, const QVariantList& nameWidths, double rowWidth) const;
    // `masters`: the master flag of each row.
    Q_INVOKABLE QVariantMap deviceKeyTarget(int key, const QVariantList& masters, const QString& part, int row) const;
    Q_INVOKABLE QVariantMap focusAfterRemoval(const QVariantList& masters, int removedRow) const;
    // A key (Qt key code) while the delete question holds the keys: "close", "confirm" (to its
    // "Delete"), "cancel" (to its "Cancel"), "stay", or "" (the key goes on).
    Q_INVOKABLE QString questionKey(int key) const;
    Q_INVOKABLE QVariantList edits(const QVariantList& shown, const QVariantList& fresh) const;

private:
    explicit AccountListRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
