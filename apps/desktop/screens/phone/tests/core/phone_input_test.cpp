#include "screens/phone/core/phone_input.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nortavine::desktop {
namespace {

TEST(PhoneInputRules, ASecretRowKeepsItsValueOnTheTv) {
    EXPECT_EQ(phone_field_from_row("sync-password", "Password", "hunter2", true), (PhoneField{"sync-password", "Password", "", true}));
    EXPECT_EQ(phone_field_from_row("sync-email", "Email", "a@b.c", false), (PhoneField{"sync-email", "Email", "a@b.c", false}));
    EXPECT_EQ(phone_field_from_row("notes", "Notes", "a\nb", false, true), (PhoneField{"notes", "Notes", "a\nb", false, true}));
}

TEST(PhoneInputRules, ALinkBelongsToTheOpenTextEntryOnlyWhenItCarriesTheKeyboardsField) {
    const std::vector<PhoneField> keyboard{{"keyboard", "Text", "", false}};
    const std::vector<PhoneField> form{{"sync-email", "Email", "", false}, {"sync-password", "Password", "", true}};
    EXPECT_EQ(phone_entry_owner(keyboard, "keyboard", {true, 7}), 7);
    EXPECT_EQ(phone_entry_owner(keyboard, "keyboard", {false, 7}), std::nullopt) << "no keyboard open";
    EXPECT_EQ(phone_entry_owner(form, "keyboard", {true, 7}), std::nullopt) << "a form without the keyboard's field";
    EXPECT_EQ(phone_entry_owner({}, "keyboard", {true, 7}), std::nullopt);
}

TEST(PhoneInputRules, TheKeyboardFollowsOnlyItsOwnRequest) {
    const PhoneMessage typed{{{"keyboard", "hello"}}, false};
    const PhoneMessage sent{{{"keyboard", "hello"}}, true};
    const PhoneMessage sent_empty{{}, true};
    const PhoneMessage other{{{"sync-email", "a@b.c"}}, false};
    const struct {
        const char* what;
        PhoneMessage message;
        std::optional<int> owner;
        PhoneTextEntry entry;
        PhoneMessageEffect effect;
    } cases[] = {
        {"typing reaches the keyboard it was opened from", typed, 3, {true, 3}, {"hello", false, false}},
        {"Send to TV confirms it and closes the panel", sent, 3, {true, 3}, {"hello", true, true}},
        {"Send to TV without changes confirms what is there", sent_empty, 3, {true, 3}, {std::nullopt, true, true}},
        {"a message without the keyboard's field leaves its text", other, 3, {true, 3}, {std::nullopt, false, false}},
        {"a later request is never changed", typed, 3, {true, 4}, {std::nullopt, false, false}},
        {"nor confirmed; the panel still closes", sent, 3, {true, 4}, {std::nullopt, false, true}},
        {"a closed keyboard is left alone", sent, 3, {false, 3}, {std::nullopt, false, true}},
        {"a form's link never types into the keyboard", typed, std::nullopt, {true, 3}, {std::nullopt, false, false}},
        {"a form's Send to TV closes only the panel", sent, std::nullopt, {true, 3}, {std::nullopt, false, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(phone_message_effect(c.message, "keyboard", c.owner, c.entry), c.effect) << c.what;
}

} // namespace
} // namespace nortavine::desktop
