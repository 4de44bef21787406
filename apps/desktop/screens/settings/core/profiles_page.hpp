// The Profiles page's rules: which of its forms show for the settings state, the chips' labels
// and the row a chip selects, the fields offered to the phone, and what each of its text fields
// does with an accepted text. (Return and Space acting once per press is the kit controls' rule.)
//
// The page passes what the user typed to the controller unchecked (the controller validates and
// answers with its own notices); these rules only decide when something is sent at all.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- what the page shows

struct ProfilesPageShows {
    bool unlock_form = false;  // "Enter the profile's PIN" under the chips
    bool set_pin_form = false; // "PIN for this profile" at the top of the manage card
    bool divider = false;      // the hairline above "Add a profile", below the set-PIN form
    friend bool operator==(const ProfilesPageShows&, const ProfilesPageShows&) = default;
};
// `pin_profile_index` is the profile waiting for its PIN (−1 none); `default_scope` is true while
// no profile is active.
ProfilesPageShows profiles_page_shows(int pin_profile_index, bool default_scope);

// ---- chips

// The chip shows the controller's label ("🦊 Mia (Kids)") and " (PIN)" for a profile with a PIN.
std::string profile_chip_label(std::string_view label, bool has_pin);
// The profile a chip selects: its row, −1 for "Account default". The row goes out as it is.
inline constexpr int kAccountDefaultRow = -1;

// ---- the phone form of the page ("QR code")

struct ProfilesPhoneField {
    std::string id;
    std::string label;
    std::string value;
    bool secret = false;
    friend bool operator==(const ProfilesPhoneField&, const ProfilesPhoneField&) = default;
};
inline constexpr std::string_view kPhonePinId = "profile-pin";
inline constexpr std::string_view kPhoneNameId = "profile-name";
inline constexpr std::string_view kPhoneFormTitle = "Profiles";
// The PIN of the active profile first (only while a profile is active; never pre-filled), then
// the new profile's name with what the field holds.
std::vector<ProfilesPhoneField> profiles_phone_fields(bool default_scope, std::string_view new_name);

// ---- text fields

enum class ProfilesField : std::uint8_t {
    UnlockPin,      // the PIN of the profile waiting for it
    NewPin,         // the new PIN of the active profile
    NewProfileName, // the name of a profile to add
};
// What a field does when its text is accepted (Return typed in it, or a confirmed on-screen
// entry): the unlock form sends the PIN at once and the new name adds an ordinary profile at once
// (then the field empties; "Add kids profile" is the way to a kids one); the new PIN only fills
// its field, and "Set PIN" sends it.
enum class ProfilesAcceptAnswer : std::uint8_t { Submit, Fill };
ProfilesAcceptAnswer profiles_accept_answer(ProfilesField field);

// ---- keys

// The field Down from a chip goes to: the one of the first form under the chips (the PIN of the
// profile waiting for it, else the active profile's new PIN, else the new profile's name), never
// the button beside it ("Unlock" or "Set PIN" with nothing typed).
ProfilesField profiles_field_below_chips(const ProfilesPageShows& shows);

// Right on the chips' last one ("Account default" is row -1, the profiles 0 … count − 1) stays:
// the row ends there, as a row of cards does, rather than the keys dropping to a form below.
bool profiles_right_stays_on_chip(int row, int profile_count);

} // namespace nortavine::desktop
