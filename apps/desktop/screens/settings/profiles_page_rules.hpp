// The Profiles page's rules for QML (import Nortavine): the singleton `ProfilesPageRules` answers
// which forms the page shows, the chips' labels, the fields offered to the phone and what a field
// does with an accepted text. It only wraps core/profiles_page.hpp.
//
// shows(pinProfileIndex, defaultScope) -> {unlockForm, setPinForm, divider}
// submitsOnAccept(field) with field "unlockPin" / "newPin" / "newProfileName"
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class ProfilesPageRules final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int accountDefaultRow READ account_default_row CONSTANT)
    Q_PROPERTY(QString phoneFormTitle READ phone_form_title CONSTANT)

public:
    static ProfilesPageRules* instance();
    static ProfilesPageRules* create(QQmlEngine*, QJSEngine*);

    int account_default_row() const;
    QString phone_form_title() const;

    Q_INVOKABLE QVariantMap shows(int pinProfileIndex, bool defaultScope) const;
    Q_INVOKABLE QString chipLabel(const QString& label, bool hasPin) const;
    // PhoneField maps {id, label, value, secret}, ready for PhoneInput.openPhoneForm.
    Q_INVOKABLE QVariantList phoneFields(bool defaultScope, const QString& newName) const;
    Q_INVOKABLE bool submitsOnAccept(const QString& field) const;
    // The field Down from a chip goes to: "unlockPin", "newPin" or "newProfileName".
    Q_INVOKABLE QString fieldBelowChips(int pinProfileIndex, bool defaultScope) const;
    // Right on the chip of `row` (-1 "Account default") stays: it is the last of `profileCount`.
    Q_INVOKABLE bool rightStaysOnChip(int row, int profileCount) const;

private:
    explicit ProfilesPageRules(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
