// The connection card lists' rules for QML (import Nortavine): the singleton `ServicesPageRules`
// answers which page shows a card, how far apart the cards stand, the services page's text
// without a card, which edits lay a fresh card list over the cards shown, and which card takes
// the focus after the focused one or its control went away. It only wraps
// screens/settings/core/services_page.hpp.
//
// The full list travels as [{service, section, content}] (content: the whole row as one text),
// the cards shown as [{service, cardIndex, content}], edits as [{op: "remove" | "move" | "insert"
// | "change", at, from, slot: {service, cardIndex, content}}].
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class ServicesPageRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString emptyText READ empty_text CONSTANT)

public:
    static ServicesPageRules* instance();
    static ServicesPageRules* create(QQmlEngine*, QJSEngine*);

    QString empty_text() const;

    Q_INVOKABLE bool onPage(const QString& cardSection, const QString& pageSection) const;
    Q_INVOKABLE double cardSpacing(const QString& pageSection) const;
    // The edits that turn `shown` into the cards of `rows` (the full list) that `pageSection` shows.
    Q_INVOKABLE QVariantList edits(const QVariantList& shown, const QVariantList& rows, const QString& pageSection) const;
    // The places of the cards to offer the focus to, best first.
    Q_INVOKABLE QVariantList focusOrder(const QStringList& services, const QString& lostService, int lostPlace) const;

private:
    explicit ServicesPageRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
