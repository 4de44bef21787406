// The Edit User page's rules for QML (import Nortavine): the singleton `EditUserRules` answers
// what a key does in the icon grid, what a save sends, what the header shows, the grid's cell
// sizes for a width, and the page's texts. It only wraps core/edit_user.hpp.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class EditUserRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(QString nameLabel READ name_label CONSTANT)
    Q_PROPERTY(QString nameHint READ name_hint CONSTANT)
    Q_PROPERTY(QString fieldLabel READ field_label CONSTANT)
    Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
    Q_PROPERTY(QString saveLabel READ save_label CONSTANT)
    Q_PROPERTY(QString qrLabel READ qr_label CONSTANT)
    Q_PROPERTY(QString phoneTitle READ phone_title CONSTANT)
    Q_PROPERTY(QString phoneFieldId READ phone_field_id CONSTANT)
    Q_PROPERTY(QString iconHeading READ icon_heading CONSTANT)
    Q_PROPERTY(QString iconHint READ icon_hint CONSTANT)
    Q_PROPERTY(QString signedOutTitle READ signed_out_title CONSTANT)
    Q_PROPERTY(QString signedOutDescription READ signed_out_description CONSTANT)
    Q_PROPERTY(QString emojiFont READ emoji_font CONSTANT)

public:
    static EditUserRules* instance();
    static EditUserRules* create(QQmlEngine*, QJSEngine*);

    QString subtitle() const;
    QString name_label() const;
    QString name_hint() const;
    QString field_label() const;
    QString placeholder() const;
    QString save_label() const;
    QString qr_label() const;
    QString phone_title() const;
    QString phone_field_id() const;
    QString icon_heading() const;
    QString icon_hint() const;
    QString signed_out_title() const;
    QString signed_out_description() const;
    QString emoji_font() const;

    // A key (a Qt key code) on the focused cell `index` of `count`: {consumed, target (-1 = the
    // focus stays), pick, keyboardMode}.
    Q_INVOKABLE QVariantMap gridKey(int key, bool autoRepeat, int index, int count) const;
    // The number of icons of `rowCount` rows whose last row starts at `lastFirstIndex` and holds
    // `lastRowSize` icons.
    Q_INVOKABLE int iconCount(int rowCount, int lastFirstIndex, int lastRowSize) const;
    Q_INVOKABLE QString shownIcon(const QString& picked, const QString& accountIcon) const;
    Q_INVOKABLE QString previewName(const QString& fieldText, const QString& accountName) const;
    // What the tile shows while there is no icon: the name's first character in capitals.
    Q_INVOKABLE QString iconStandIn(const QString& name) const;
    // {name, icon}: what saveUser gets.
    Q_INVOKABLE QVariantMap save(const QString& fieldText, const QString& picked, const QString& accountIcon) const;
    // {cell, spacing, emojiSize, rowSpacing} for a row that wide.
    Q_INVOKABLE QVariantMap gridMetrics(double rowWidth) const;
    Q_INVOKABLE QString cellLabel(const QString& icon) const;

private:
    explicit EditUserRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
