// The Profiles page's rules: which forms show, the chip labels, the phone form's fields and what
// each text field does with an accepted text.
#include "screens/settings/core/profiles_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine::desktop::profiles_page_test {

TEST(ProfilesPageShows, FormsFollowTheWaitingProfileAndTheActiveScope) {
    struct Case {
        int pin_index;
        bool default_scope;
        ProfilesPageShows shows;
    };
    const Case cases[] = {
        // Account default, nobody waiting: only the chips and the add area.
        {-1, true, {false, false, false}},
        // A profile is active: its PIN can be set, the divider parts the two forms.
        {-1, false, {false, true, true}},
        // A pinned profile chosen from the account default.
        {0, true, {true, false, false}},
        // A pinned profile chosen while another profile is active.
        {2, false, {true, true, true}},
        // Anything below −1 is "nobody waiting" too.
        {-5, true, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pin " << c.pin_index << " default " << c.default_scope);
        EXPECT_EQ(profiles_page_shows(c.pin_index, c.default_scope), c.shows);
    }
}

TEST(ProfileChips, LabelsAddThePinMarkAfterTheControllersLabel) {
    struct Case {
        std::string label;
        bool has_pin;
        std::string shown;
    };
    const Case cases[] = {
        {"🙂 Sam", false, "🙂 Sam"},
        {"🙂 Sam", true, "🙂 Sam (PIN)"},
        {"🦊 Mia (Kids)", true, "🦊 Mia (Kids) (PIN)"},
        // Markup stays text: the label is shown as plain text, never interpreted.
        {"<b>x</b>", false, "<b>x</b>"},
        {"", true, " (PIN)"},
    };
    for (const Case& c : cases) EXPECT_EQ(profile_chip_label(c.label, c.has_pin), c.shown) << c.label;
}

TEST(ProfilesPhoneForm, ThePinComesFirstWhileAProfileIsActiveAndIsNeverPrefilled) {
    const std::vector<ProfilesPhoneField> in_profile = profiles_phone_fields(false, "Mia");
    ASSERT_EQ(in_profile.size(), 2u);
    EXPECT_EQ(in_profile[0], (ProfilesPhoneField{"profile-pin", "PIN for this profile", "", true}));
    EXPECT_EQ(in_profile[1], (ProfilesPhoneField{"profile-name", "New profile name", "Mia", false}));

    const std::vector<ProfilesPhoneField> in_default = profiles_phone_fields(true, "");
    ASSERT_EQ(in_default.size(), 1u);
    EXPECT_EQ(in_default[0], (ProfilesPhoneField{"profile-name", "New profile name", "", false}));
}

TEST(ProfilesFields, TheUnlockPinAndTheNewNameAreSentWhenTheirTextIsAccepted) {
    EXPECT_EQ(profiles_accept_answer(ProfilesField::UnlockPin), ProfilesAcceptAnswer::Submit);
    // The keyboard's Done on the new name adds an ordinary profile, as Return typed in it does.
    EXPECT_EQ(profiles_accept_answer(ProfilesField::NewProfileName), ProfilesAcceptAnswer::Submit);
    // A confirmed entry for the new PIN only fills the field: "Set PIN" sends it.
    EXPECT_EQ(profiles_accept_answer(ProfilesField::NewPin), ProfilesAcceptAnswer::Fill);
}

TEST(ProfilesKeys, DownFromTheChipsReachesTheFieldOfTheFirstFormBelow) {
    struct Case {
        const char* what;
        int pin_profile_index;
        bool default_scope;
        ProfilesField field;
    };
    const Case cases[] = {
        {"a profile waits for its PIN", 2, false, ProfilesField::UnlockPin},
        {"a PIN asked for from the account default", 0, true, ProfilesField::UnlockPin},
        {"a profile active", -1, false, ProfilesField::NewPin},
        {"the account default", -1, true, ProfilesField::NewProfileName},
    };
    for (const Case& c : cases)
        EXPECT_EQ(profiles_field_below_chips(profiles_page_shows(c.pin_profile_index, c.default_scope)), c.field) << c.what;
}

TEST(ProfilesKeys, RightStaysOnlyOnTheLastChip) {
    EXPECT_TRUE(profiles_right_stays_on_chip(2, 3));
    EXPECT_FALSE(profiles_right_stays_on_chip(1, 3));
    EXPECT_FALSE(profiles_right_stays_on_chip(-1, 3)); // "Account default" before the profiles
    EXPECT_TRUE(profiles_right_stays_on_chip(-1, 0));  // "Account default" alone
}

} // namespace nortavine::desktop::profiles_page_test
