// The add-on list's rules for QML (import Nortavine): the singleton `AddonListRules` answers what
// the rows and the install form say, how wide the address box may be, when a sent address shows in
// the list, where an arrow key takes the focus and where it goes after a removal, and which edits
// lay a fresh add-on list over the one shown. It only wraps screens/settings/core/addon_list.hpp.
//
// Add-on rows travel as maps {name, description, address, removable}. Focus stops travel as
// {part, row}: part "remove" (row: the add-on's row), "field", "install", or "" for none (the key
// then goes on to the page). Edits come back as [{op: "remove" | "move" | "insert" | "change", at,
// from, row}].
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class AddonListRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString installHeading READ installHeading CONSTANT)
    Q_PROPERTY(QString installHint READ installHint CONSTANT)
    Q_PROPERTY(QString addressPlaceholder READ addressPlaceholder CONSTANT)
    Q_PROPERTY(QString addressName READ addressName CONSTANT)
    Q_PROPERTY(QString installLabel READ installLabel CONSTANT)
    Q_PROPERTY(QString removeLabel READ removeLabel CONSTANT)

public:
    static AddonListRules* instance();
    static AddonListRules* create(QQmlEngine*, QJSEngine*);

    QString installHeading() const;
    QString installHint() const;
    QString addressPlaceholder() const;
    QString addressName() const;
    QString installLabel() const;
    QString removeLabel() const;

    Q_INVOKABLE QString rowDetail(const QString& description, const QString& address) const;
    Q_INVOKABLE bool showsRemove(bool removable) const;
    Q_INVOKABLE double fieldWidth(double blockWidth, double buttonWidth) const;
    Q_INVOKABLE QString installButtonLabel(bool installing) const;
    // `addresses`: the manifest address of each row shown.
    Q_INVOKABLE bool installListed(const QString& sent, const QVariantList& addresses) const;
    // `key` is a Qt key code; `removables`: the removable flag of each row.
    Q_INVOKABLE QVariantMap keyTarget(int key, const QVariantList& removables, const QString& part, int row) const;
    Q_INVOKABLE QVariantMap focusAfterRemoval(const QVariantList& removables, int removedRow) const;
    Q_INVOKABLE QVariantList edits(const QVariantList& shown, const QVariantList& fresh) const;

private:
    explicit AddonListRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
