/*
 * Answers the Profiles page's questions from the arguments alone, keeping no state:
 * profiles_page_shows decides which forms are visible, and profiles_field_below_chips turns that
 * answer into the field Down goes to.
 */
#include "screens/settings/core/profiles_page.hpp"

namespace nortavine::desktop {

ProfilesPageShows profiles_page_shows(int pin_profile_index, bool default_scope) {
    ProfilesPageShows shows;
    shows.unlock_form = pin_profile_index >= 0;
    shows.set_pin_form = !default_scope;
    shows.divider = !default_scope;
    return shows;
}

std::string profile_chip_label(std::string_view label, bool has_pin) {
    std::string text(label);
    if (has_pin) text += " (PIN)";
    return text;
}

std::vector<ProfilesPhoneField> profiles_phone_fields(bool default_scope, std::string_view new_name) {
    std::vector<ProfilesPhoneField> fields;
    if (!default_scope) fields.push_back({std::string(kPhonePinId), "PIN for this profile", "", true});
    fields.push_back({std::string(kPhoneNameId), "New profile name", std::string(new_name), false});
    return fields;
}

ProfilesAcceptAnswer profiles_accept_answer(ProfilesField field) {
    switch (field) {
    case ProfilesField::UnlockPin:
    case ProfilesField::NewProfileName: return ProfilesAcceptAnswer::Submit;
    case ProfilesField::NewPin: return ProfilesAcceptAnswer::Fill;
    }
    // Reached only by a value outside the enumeration; it fills the field rather than sending
    // anything.
    return ProfilesAcceptAnswer::Fill;
}

ProfilesField profiles_field_below_chips(const ProfilesPageShows& shows) {
    if (shows.unlock_form) return ProfilesField::UnlockPin;
    if (shows.set_pin_form) return ProfilesField::NewPin;
    return ProfilesField::NewProfileName;
}

bool profiles_right_stays_on_chip(int row, int profile_count) {
    // Without profiles the last row is -1, the "Account default" chip itself, so Right stays there
    // too. With three profiles, row 2 is the last.
    const int last = profile_count > 0 ? profile_count - 1 : -1;
    return row == last;
}

} // namespace nortavine::desktop
