/*
 * Answers QML's questions about the Profiles page by turning Qt values into standard ones, calling
 * plain core functions and packing their answers into strings, maps and lists. No method keeps
 * state between calls: the caller passes the profile index, the scope and the texts each time. The
 * one shared object is made on first use and is not deleted here.
 */
#include "screens/settings/profiles_page_rules.hpp"

#include "screens/settings/core/profiles_page.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {
namespace {

// The length goes along because a string_view need not end in a null byte.
QString profiles_qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ProfilesPageRules* ProfilesPageRules::instance() {
    static ProfilesPageRules* global = new ProfilesPageRules();
    return global;
}

// Without CppOwnership the engine would own what this factory returns and delete it on shutdown,
// leaving instance() with a dangling pointer.
ProfilesPageRules* ProfilesPageRules::create(QQmlEngine*, QJSEngine*) {
    ProfilesPageRules* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

int ProfilesPageRules::account_default_row() const { return kAccountDefaultRow; }

QString ProfilesPageRules::phone_form_title() const { return profiles_qt_text(kPhoneFormTitle); }

QVariantMap ProfilesPageRules::shows(int pinProfileIndex, bool defaultScope) const {
    const ProfilesPageShows shows = profiles_page_shows(pinProfileIndex, defaultScope);
    return {{QStringLiteral("unlockForm"), shows.unlock_form},
            {QStringLiteral("setPinForm"), shows.set_pin_form},
            {QStringLiteral("divider"), shows.divider}};
}

QString ProfilesPageRules::chipLabel(const QString& label, bool hasPin) const {
    return QString::fromStdString(profile_chip_label(label.toStdString(), hasPin));
}

QVariantList ProfilesPageRules::phoneFields(bool defaultScope, const QString& newName) const {
    QVariantList list;
    for (const ProfilesPhoneField& field : profiles_phone_fields(defaultScope, newName.toStdString()))
        list.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(field.id)},
                                {QStringLiteral("label"), QString::fromStdString(field.label)},
                                {QStringLiteral("value"), QString::fromStdString(field.value)},
                                {QStringLiteral("secret"), field.secret}});
    return list;
}

bool ProfilesPageRules::submitsOnAccept(const QString& field) const {
    // The start value is also the answer for "newProfileName" and for any unknown name: "newPin"
    // changes it to NewPin, while "abc" is judged as the new profile name.
    ProfilesField which = ProfilesField::NewProfileName;
    if (field == QLatin1String("unlockPin")) which = ProfilesField::UnlockPin;
    else if (field == QLatin1String("newPin")) which = ProfilesField::NewPin;
    return profiles_accept_answer(which) == ProfilesAcceptAnswer::Submit;
}

// The forms shown are worked out first and decide the field, so this agrees with shows() for the
// same two arguments.
QString ProfilesPageRules::fieldBelowChips(int pinProfileIndex, bool defaultScope) const {
    switch (profiles_field_below_chips(profiles_page_shows(pinProfileIndex, defaultScope))) {
    case ProfilesField::UnlockPin: return QStringLiteral("unlockPin");
    case ProfilesField::NewPin: return QStringLiteral("newPin");
    case ProfilesField::NewProfileName: break;
    }
    // Reached for NewProfileName and for a value outside the enum. The switch has no default
    // label, so compilers can warn when an enumerator is added.
    return QStringLiteral("newProfileName");
}

bool ProfilesPageRules::rightStaysOnChip(int row, int profileCount) const {
    return profiles_right_stays_on_chip(row, profileCount);
}

} // namespace nortavine::desktop
