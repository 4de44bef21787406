// The connection card's rules for QML (import Nortavine): the singleton `ServiceCardRules`
// answers which pieces a card shows, its texts, sizes and button row, where the arrow keys go
// inside it, what a form field shows when made and when its row comes again, what "QR code" hands
// the phone and how fresh fields or actions are laid over the shown ones. It only wraps
// core/service_card.hpp.
//
// A card's state travels as a map of its ServiceRow's texts with the counts of its lists (title,
// status, description, signInAddress, signInCode, qrCode, connected, fields, actions); the pieces
// come back as {badge, title, status, signIn, qrPicture, actionRow, save, savePrimary, qrButton,
// help}. Lists arrive as arrays of maps (QML turns a list model into one first). Stops are {part, index, button}
// with part "signIn", "field", "entry" (`button` the entry's button) or "button" ("none": no stop); keys "up", "down", "left", "right".
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class ServiceCardRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString qrPictureLabel READ qrPictureLabel CONSTANT)
    Q_PROPERTY(QString openSignInLabel READ openSignInLabel CONSTANT)
    Q_PROPERTY(QString saveLabel READ saveLabel CONSTANT)
    Q_PROPERTY(QString qrButtonLabel READ qrButtonLabel CONSTANT)
    Q_PROPERTY(double fieldBoxWidth READ fieldBoxWidth CONSTANT)
    Q_PROPERTY(double qrSide READ qrSide CONSTANT)

public:
    static ServiceCardRules* instance();
    static ServiceCardRules* create(QQmlEngine*, QJSEngine*);

    QString qrPictureLabel() const;
    QString openSignInLabel() const;
    QString saveLabel() const;
    QString qrButtonLabel() const;
    double fieldBoxWidth() const;
    double qrSide() const;

    Q_INVOKABLE QVariantMap pieces(const QVariantMap& state) const;
    Q_INVOKABLE QString instruction(const QString& address) const;
    Q_INVOKABLE QString codeLabel(const QString& code) const;
    Q_INVOKABLE QString phoneKey(const QString& title, const QString& fieldId) const;
    Q_INVOKABLE bool indexUsable(int index) const;

    Q_INVOKABLE double headerHeight(double textColumnHeight) const;
    Q_INVOKABLE double signInPanelHeight(double instructionHeight) const;
    Q_INVOKABLE bool fieldStacked(double rowWidth) const;
    Q_INVOKABLE double fieldStackedHeight(double labelHeight) const;
    Q_INVOKABLE bool signInRowStacked(double available, double codeWidth, double buttonWidth) const;
    Q_INVOKABLE double cardHeight(double blocksHeight, bool help, double helpHeight) const;
    // {places: [{x, y, line}], height, rowHeight}
    Q_INVOKABLE QVariantMap buttonRowLayout(const QVariantList& widths, const QVariantList& heights,
                                            double available) const;

    // {beside, textWidth, buttonsX, places: [{x, y, line}], buttonsHeight}
    Q_INVOKABLE QVariantMap entryLayout(const QVariantList& widths, const QVariantList& heights, double available) const;
    // layout: entryLayout's answer; answers {textY, buttonsY, height}
    Q_INVOKABLE QVariantMap entryPlaces(const QVariantMap& layout, double textHeight) const;

    // stops: {signIn, fields, buttons, buttonActions, buttonLines, entries: [{actions, lines}]};
    // answers a stop
    Q_INVOKABLE QVariantMap keyTarget(const QVariantMap& stops, const QVariantMap& from, const QString& key) const;
    Q_INVOKABLE QVariantMap firstStop(const QVariantMap& stops) const;
    Q_INVOKABLE QVariantMap lastStop(const QVariantMap& stops) const;

    Q_INVOKABLE QString fieldStartText(const QString& value, bool secret) const;
    // before / fresh: {value, secret}; answers {take, text, report}
    Q_INVOKABLE QVariantMap fieldRefresh(const QVariantMap& before, const QVariantMap& fresh, bool touched) const;
    // Rows of {id, label, value, secret}; answers them with every secret's value emptied.
    Q_INVOKABLE QVariantList phoneRows(const QVariantList& rows) const;
    // Shown and fresh rows of {id, label, placeholder, value, secret, main}; answers
    // [{op: "remove"|"move"|"insert"|"change", at, from, row}].
    Q_INVOKABLE QVariantList rowEdits(const QVariantList& shown, const QVariantList& fresh) const;

private:
    explicit ServiceCardRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
