// The add-ons page's rules for QML (import Nortavine): the singleton `AddonsPageRules` answers
// which blocks of the page exist, the add-on sync block's texts, and what its buttons and fields
// hand on. It only wraps core/addons_page.hpp.
//
// The page's state travels as a map {catalogAvailable, sourceAvailable, syncAvailable, signedIn,
// syncLinked, syncStatus}; the blocks come back as {catalogList, sourceList, syncBlock, linkForm,
// linkedPanel, statusLine, privacyNote}.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class AddonsPageRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QString catalogHeading READ catalogHeading CONSTANT)
    Q_PROPERTY(QString catalogDescription READ catalogDescription CONSTANT)
    Q_PROPERTY(QString catalogEmpty READ catalogEmpty CONSTANT)
    Q_PROPERTY(QString sourceHeading READ sourceHeading CONSTANT)
    Q_PROPERTY(QString sourceDescription READ sourceDescription CONSTANT)
    Q_PROPERTY(QString sourceEmpty READ sourceEmpty CONSTANT)
    Q_PROPERTY(QString syncHeading READ syncHeading CONSTANT)
    Q_PROPERTY(QString linkedTitle READ linkedTitle CONSTANT)
    Q_PROPERTY(QString formDescription READ formDescription CONSTANT)
    Q_PROPERTY(QString unlinkLabel READ unlinkLabel CONSTANT)

public:
    static AddonsPageRules* instance();
    static AddonsPageRules* create(QQmlEngine*, QJSEngine*);

    QString catalogHeading() const;
    QString catalogDescription() const;
    QString catalogEmpty() const;
    QString sourceHeading() const;
    QString sourceDescription() const;
    QString sourceEmpty() const;
    QString syncHeading() const;
    QString linkedTitle() const;
    QString formDescription() const;
    QString unlinkLabel() const;

    Q_INVOKABLE QVariantMap pieces(const QVariantMap& state) const;
    Q_INVOKABLE QString privacyNote(bool linked, const QString& name) const;
    Q_INVOKABLE QString formTitle(const QString& name) const;
    Q_INVOKABLE QString phoneTitle(const QString& name) const;
    Q_INVOKABLE QString emailLabel(const QString& name) const;
    Q_INVOKABLE QString passwordLabel(const QString& name) const;
    Q_INVOKABLE QString syncLabel(bool busy) const;
    Q_INVOKABLE QString linkLabel(bool busy) const;
    Q_INVOKABLE double buttonOpacity(bool busy) const;
    Q_INVOKABLE bool buttonsAct(bool busy) const;
    // way "button" or "password" -> {send, clearPassword}; any other way sends nothing.
    Q_INVOKABLE QVariantMap linkRequest(const QString& way, bool busy, const QString& password) const;
    // The block that takes the keys back: "catalog", "source", "cards", "sync" or "".
    Q_INVOKABLE QString focusHome(const QString& lastFocused, const QVariantMap& state, bool cardsShown) const;
    // The blocks (their places in `present`) a key leaving block `from` tries, nearest first.
    Q_INVOKABLE QVariantList crossOrder(const QVariantList& present, int from, bool down) const;

private:
    explicit AddonsPageRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
