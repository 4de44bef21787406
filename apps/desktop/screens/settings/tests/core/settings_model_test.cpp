// The settings view model's rules: the section list under the lock, where a place asked for
// lands, who is signed in, the avatar
// grid, profile chips and the PIN wait, the preference reading forms, the add-on sync line and
// the rows the household's tasks pick.
#include "screens/settings/core/profiles_page.hpp"
#include "screens/settings/core/service_row.hpp"
#include "screens/settings/core/settings_model.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace nortavine::desktop::settings_model_test {
namespace {

// AccountId has two parts; the first stays 0, so a test can name an account by one small number
// and compare it with AccountId{0, 1}.
AccountSummary account(std::uint64_t id, std::string name, bool master) {
    AccountSummary a;
    a.id = AccountId{0, id};
    a.name = std::move(name);
    a.avatar = "🦊";
    // A password goes with being the master here: account(1, "Ada", true) has both, account(2,
    // "Bea", false) has neither.
    a.has_password = master;
    a.master = master;
    return a;
}

// The two flags are adjacent bools, so their order matters: the PIN comes first, then kids.
// profile(1, "Mum", true, false) is a grown-up's profile with a PIN.
ProfileSummary profile(std::uint64_t id, std::string name, bool pin, bool kids) {
    ProfileSummary p;
    p.id = ProfileId{0, id};
    p.name = std::move(name);
    p.avatar = "🐻";
    p.has_pin = pin;
    p.kids = kids;
    return p;
}

// Reduces the rows to their ids in order, so one comparison checks which sections are listed and
// where each one stands.
std::vector<std::string> ids(const std::vector<SettingsSectionRow>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
}

} // namespace

// ---------------------------------------------------------------- sections

TEST(SettingsSections, TheLockLeavesOnlyTheProfileRows) {
    // The baseline for the table: every input switched on except lock_open and card_in_downloads,
    // which keep their defaults. The first case expects the locked list from it unchanged, so a
    // new input that defaults to on would alter the cases below.
    SettingsSectionInputs all;
    all.accounts_available = true;
    all.signed_in = true;
    all.has_avatars = true;
    all.profiles_available = all.preferences_available = all.catalog_addons_available = true;
    all.source_addons_available = all.addon_sync_available = true;
    all.card_in_addons = all.card_in_services = true;

    struct Case {
        const char* what;
        SettingsSectionInputs inputs;
        std::vector<std::string> ids;
    };
    // Copies the baseline before changing it, so no case sees another's change and each row of the
    // table states just its difference from "all".
    auto with = [&all](auto change) {
        SettingsSectionInputs in = all;
        change(in);
        return in;
    };
    // Has no "downloads", because the baseline leaves that card out; the cases that want the
    // section switch it on themselves.
    const std::vector<std::string> everything{"account",  "edit-user", "profiles",   "playback", "subtitles",
                                              "addons",   "services",  "appearance", "about"};
    // The expected lists are in display order. While locked, just the account's own rows remain:
    // "account", "edit-user" when someone is signed in and avatars exist, and "downloads" when its
    // card is there.
    const Case cases[] = {
        {"locked, signed in", with([](auto&) {}), {"account", "edit-user"}},
        {"locked, no avatars", with([](auto& in) { in.has_avatars = false; }), {"account"}},
        {"locked, signed out", with([](auto& in) { in.signed_in = false; }), {"account"}},
        {"unlocked", with([](auto& in) { in.lock_open = true; }), everything},
        {"no accounts module counts as open", with([](auto& in) { in.accounts_available = false; }), everything},
        {"open, signed out: no edit-user or profiles",
         with([](auto& in) {
             in.lock_open = true;
             // Signing out takes away just the two rows that belong to a signed-in account;
             // playback, add-ons and the rest depend on the lock and the modules.
             in.signed_in = false;
         }),
         {"account", "playback", "subtitles", "addons", "services", "appearance", "about"}},
        {"only the website card: add-ons without services",
         with([](auto& in) {
             in.lock_open = true;
             // With the three add-on sources off, card_in_addons is still true from the baseline,
             // and that card alone is enough to list "addons".
             in.catalog_addons_available = in.source_addons_available = in.addon_sync_available = false;
             in.card_in_services = false;
         }),
         {"account", "edit-user", "profiles", "playback", "subtitles", "addons", "appearance", "about"}},
        {"add-on sync alone needs a signed-in account",
         with([](auto& in) {
             in.lock_open = true;
             // addon_sync_available stays true here, and with every other reason for "addons"
             // removed the section still goes once nobody is signed in.
             in.signed_in = false;
             in.catalog_addons_available = in.source_addons_available = false;
             in.card_in_addons = in.card_in_services = false;
             // Without preferences both "playback" and "subtitles" go, while "appearance" stays
             // listed.
             in.preferences_available = false;
         }),
         {"account", "appearance", "about"}},
        // The account's own downloads stay reachable while the settings are locked.
        {"locked, with downloads", with([](auto& in) { in.card_in_downloads = true; }),
         {"account", "edit-user", "downloads"}},
        {"unlocked, with downloads",
         with([](auto& in) {
             in.lock_open = true;
             // The open lock moves nothing: "downloads" keeps its place after the profile rows and
             // before "playback".
             in.card_in_downloads = true;
         }),
         {"account", "edit-user", "profiles", "downloads", "playback", "subtitles", "addons", "services", "appearance",
          "about"}},
        {"downloads need a signed-in account",
         with([](auto& in) {
             // The card alone is not enough: with nobody signed in the list is the same as for a
             // locked, signed-out app.
             in.signed_in = false;
             in.card_in_downloads = true;
         }),
         {"account"}},
    };
    // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it; the case's
    // text says which one failed.
    for (const Case& c : cases) EXPECT_EQ(ids(build_settings_sections(c.inputs)), c.ids) << c.what;
}

TEST(SettingsSections, TheDownloadsCardHasASectionOfItsOwn) {
    // The same card, with the same title, goes under each key, so the section can only come from
    // the key.
    ConnectionCard card;
    card.title = "Downloads";
    // The name has to match as a whole: "ConnectionDownloadsMirror" begins like the downloads key
    // and still lands in "services", as does "ConnectionPlex".
    const std::pair<const char*, const char*> cards[] = {
        {"ConnectionDownloads@1", "downloads"},
        {"ConnectionNortaAccount@1", "addons"},
        {"ConnectionPlex@1", "services"},
        {"ConnectionDownloadsMirror@1", "services"},
    };
    SettingsSnapshot data;
    for (const auto& [key, section] : cards) {
        // The result of parsing is dereferenced unchecked, so each key in the table must be well
        // formed, a name and a version joined by "@".
        EXPECT_EQ(settings_card_row(*parse_capability_key(key), card).section, section) << key;
        data.cards.push_back(SettingsCard{*parse_capability_key(key), card});
    }
    SettingsViewContext context;
    // The downloads section needs a signed-in account, so the context must name one or the first
    // check below would fail.
    context.identity = IdentityState::account(AccountId{0x7, 0x1});
    const SettingsView view = build_settings_view(data, context);
    const auto listed = ids(view.sections);
    EXPECT_NE(std::ranges::find(listed, "downloads"), listed.end()) << "the downloads' card makes its section";
    EXPECT_NE(std::ranges::find(listed, "services"), listed.end()) << "the other cards keep theirs";
    // Removes the downloads card, which was pushed first, so the order of the table matters. The
    // mirror card stays in the data, which shows that it does not bring the section back.
    data.cards.erase(data.cards.begin());
    const auto without = ids(build_settings_view(data, context).sections);
    EXPECT_EQ(std::ranges::find(without, "downloads"), without.end());
}

TEST(SettingsSections, GroupHeadingOnlyOnTheFirstRowOfEachGroup) {
    SettingsSectionInputs in;
    // Without the accounts module the lock counts as open, so the full list comes back without
    // setting lock_open.
    in.accounts_available = false;
    in.signed_in = true;
    in.has_avatars = true;
    in.profiles_available = in.preferences_available = in.catalog_addons_available = true;
    in.card_in_services = true;
    const auto rows = build_settings_sections(in);
    std::vector<std::string> groups;
    for (const auto& row : rows) groups.push_back(row.group);
    // Nine rows in four groups of 3, 2, 2 and 2: a heading stands on the first row of its group
    // and the others carry an empty text. A row added to a group shifts the indexes used below,
    // where 1 is "edit-user", 2 "profiles" and 6 "services".
    EXPECT_EQ(groups, (std::vector<std::string>{"Profile", "", "", "Playback", "", "Sources", "", "System", ""}));
    EXPECT_EQ(rows[1].title, "Edit User");
    EXPECT_EQ(rows[2].icon, "users");
    EXPECT_EQ(rows[6].icon, "link");
}

// ---------------------------------------------------------------- a place asked for

// A place is shown where its section is listed; behind the lock the lock's field takes the keys
// and the place waits; what no unlock brings falls to the section alone (the frame's first).
TEST(SettingsLanding, ThePlaceTheLockOrTheSectionAlone) {
    // Builds section rows that carry an id and nothing else, since the landing is expected to
    // depend on which ids are listed. The list is taken by value so the ids can be moved out of
    // it.
    const auto rows = [](std::vector<std::string> ids) {
        std::vector<SettingsSectionRow> out;
        for (auto& id : ids) out.push_back(SettingsSectionRow{{}, {}, std::move(id), {}});
        return out;
    };
    // The three flags in order: the accounts module is there, a master exists, the lock is open.
    // The lock can hold a place back only with true, true, false.
    const auto household = [](bool accounts, bool master, bool open) {
        SettingsAccountState state;
        state.accounts_available = accounts;
        state.master_exists = master;
        state.lock_open = open;
        return state;
    };
    // A place is a section id and a spot inside that section; an empty spot, as in {"addons", ""},
    // means the section alone.
    const SettingsPlace card{"services", "ConnectionIptv@1"};
    const SettingsPlace lock{"account", "unlock"};
    struct Case {
        const char* what;
        SettingsPlace asked;
        std::vector<std::string> listed;
        SettingsAccountState account;
        SettingsLanding landing;
    };
    // The flag in each expected landing says whether the asked place is still waiting. It is true
    // only where the section is not listed and a closed lock could be the reason. With an open
    // lock, no master or no accounts module, the spot is dropped: {"services", "ConnectionIptv@1"}
    // becomes {"services", ""}.
    const Case cases[] = {
        {"listed: the card", card, {"account", "services", "about"}, household(true, true, true), {card, false}},
        {"listed without accounts", card, {"account", "services"}, household(false, false, true), {card, false}},
        {"a section alone", {"addons", ""}, {"account", "addons"}, household(true, true, true), {{"addons", ""}, false}},
        {"locked: the lock, waiting", card, {"account", "edit-user"}, household(true, true, false), {lock, true}},
        {"locked, the add-ons", {"addons", ""}, {"account"}, household(true, true, false), {lock, true}},
        // Open, yet the section is not there (no card for it): nothing to wait for.
        {"open, not listed", card, {"account", "about"}, household(true, true, true), {{"services", ""}, false}},
        {"no master: no lock", card, {"account", "about"}, household(true, false, false), {{"services", ""}, false}},
        {"no accounts module", card, {"account", "about"}, household(false, true, false), {{"services", ""}, false}},
        // The account page itself is always listed, lock or not.
        {"the lock asked for", lock, {"account"}, household(true, true, false), {lock, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(settings_landing(c.asked, rows(c.listed), c.account), c.landing) << c.what;
}

// ---------------------------------------------------------------- who is signed in

TEST(SettingsAccountStateTest, FollowsTheListAndTheIdentity) {
    // The master is account 1 and a plain user is account 2; the identities below refer to these
    // ids, and 7 is deliberately not among them.
    const std::vector<AccountSummary> listed{account(1, "Ada", true), account(2, "Bea", false)};
    struct Case {
        const char* what;
        std::vector<AccountSummary> accounts;
        bool unlocked;
        bool available;
        IdentityState identity;
        SettingsAccountState expected;
    };
    // In the expected state the first flag is the module's presence, the fourth tells whether the
    // master is the one signed in, and the fifth is the open lock. The name and avatar are looked
    // up by account id, also when the identity is a profile: AccountId{0, 2} in profile 9 gives
    // "Bea". Account 7 still counts as signed in, with both texts empty. Without the module the
    // lock is open although unlocked is false.
    const Case cases[] = {
        {"nobody", {}, true, true, IdentityState::anonymous(), {true, false, false, false, true, "", ""}},
        {"master signed in", listed, true, true, IdentityState::account(AccountId{0, 1}),
         {true, true, true, true, true, "Ada", "🦊"}},
        {"user in a profile, locked", listed, false, true, IdentityState::profile(AccountId{0, 2}, ProfileId{0, 9}),
         {true, true, true, false, false, "Bea", "🦊"}},
        {"signed in but not listed", listed, false, true, IdentityState::account(AccountId{0, 7}),
         {true, true, true, false, false, "", ""}},
        {"no accounts module: open", {}, false, false, IdentityState::anonymous(),
         {false, false, false, false, true, "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings_account_state(c.accounts, c.unlocked, c.available, c.identity), c.expected) << c.what;
}

// ---------------------------------------------------------------- avatars and profiles

TEST(SettingsAvatarRows, EightToARowWithColoursShiftingByOne) {
    // No avatars give no rows at all, rather than one empty row.
    EXPECT_TRUE(avatar_rows({}).empty());
    std::vector<std::string> avatars;
    // 73 is 9 * 8 + 1: nine full rows and a tenth with a single cell, so the last, partly filled
    // row is covered as well.
    for (int i = 0; i < 73; ++i) avatars.push_back("a" + std::to_string(i));
    const auto rows = avatar_rows(avatars);
    // ASSERT, because the lines below index into the rows and would read past the end if there
    // were fewer.
    ASSERT_EQ(rows.size(), 10U);
    EXPECT_EQ(rows[0].cells.size(), 8U);
    // The expected colours follow (row + column) mod 8. Row 0 starts with colour 0 and ends with
    // colour 7; row 1 starts with colour 1, and its last cell is (1 + 7) mod 8 = 0, the red of the
    // very first cell.
    EXPECT_EQ(rows[0].cells[0].rgb, 0xe50914U);
    EXPECT_EQ(rows[0].cells[7].rgb, 0xf26b1dU);
    EXPECT_EQ(rows[1].first_index, 8U);
    EXPECT_EQ(rows[1].cells[0].rgb, 0x1f6febU);
    EXPECT_EQ(rows[1].cells[7].rgb, 0xe50914U);
    EXPECT_EQ(rows[8].cells[0].rgb, 0xe50914U); // the ninth row starts over
    ASSERT_EQ(rows[9].cells.size(), 1U);
    // first_index is the row times 8, here 9 * 8 = 72. Adding the column gives the avatar's
    // position in the flat list, which is why the cell holds "a72".
    EXPECT_EQ(rows[9].first_index, 72U);
    EXPECT_EQ(rows[9].cells[0].avatar, "a72");

    const auto nine = avatar_rows({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    ASSERT_EQ(nine.size(), 2U);
    // The smallest case of a second row: the ninth avatar stands alone and already has the shifted
    // colour, the same as rows[1].cells[0] above.
    EXPECT_EQ(nine[1].cells, (std::vector<AvatarCell>{{"9", 0x1f6feb}}));
}

TEST(SettingsProfiles, LabelsAndTheActiveChip) {
    const std::vector<ProfileSummary> profiles{profile(1, "Mum", true, false), profile(2, "Tom", false, true)};
    const auto rows = profile_rows(profiles, IdentityState::profile(AccountId{0, 5}, ProfileId{0, 2}));
    // In a row the second field marks the active profile and the third a PIN. Tom is active
    // because the identity names profile 2; Mum has the PIN. The label joins avatar and name, and
    // a PIN is not written into it.
    EXPECT_EQ(rows, (std::vector<ProfileRow>{{"🐻 Mum", false, true}, {"🐻 Tom (Kids)", true, false}}));
    // Signed in to the account without a profile, no chip is active.
    for (const auto& row : profile_rows(profiles, IdentityState::account(AccountId{0, 5}))) EXPECT_FALSE(row.active);
}

// Each thing once: a kids profile whose name already says "Kids" gets no " (Kids)" after it;
// the chip then adds " (PIN)" once for a profile with a PIN.
TEST(SettingsProfiles, AKidsProfileSaysKidsOnce) {
    // "Kids" counts as already said when it is a whole word in any letter case. An apostrophe ends
    // the word, as in "KIDS'", while a letter on either side makes it another word.
    const struct {
        const char* name;
        bool kids;
        bool pin;
        const char* chip;
    } cases[] = {
        {"Kids", true, true, "🐻 Kids (PIN)"},
        {"kids", true, false, "🐻 kids"},
        {"The KIDS' room", true, false, "🐻 The KIDS' room"},
        {"Tom", true, true, "🐻 Tom (Kids) (PIN)"},
        {"Kidston", true, false, "🐻 Kidston (Kids)"},   // another word
        {"Skids", true, false, "🐻 Skids (Kids)"},
        {"Kidsé", true, false, "🐻 Kidsé (Kids)"},       // a longer word in another script
        {"Kids", false, true, "🐻 Kids (PIN)"},           // a grown-up's profile named Kids
        {"Mum", false, false, "🐻 Mum"},
    };
    for (const auto& c : cases) {
        // The table lists kids before pin and the helper takes pin before kids, so the two are
        // swapped in this call.
        const auto rows = profile_rows({profile(1, c.name, c.pin, c.kids)}, IdentityState::account(AccountId{0, 5}));
        ASSERT_EQ(rows.size(), 1U);
        // The chip is built in two steps: profile_rows makes the avatar, name and " (Kids)", then
        // profile_chip_label adds " (PIN)". That gives the order in "Tom (Kids) (PIN)".
        EXPECT_EQ(profile_chip_label(rows[0].label, rows[0].has_pin), c.chip) << c.name;
    }
}

// ---------------------------------------------------------------- choosing rows

TEST(SettingsRows, NegativeAndPastTheEndPickNothing) {
    // The first number is the row asked for, the second how many rows there are. Valid rows run
    // from 0 to count - 1, so 3 of 3 is already outside, and an empty list has no valid row.
    EXPECT_EQ(settings_row(-1, 3), std::nullopt);
    EXPECT_EQ(settings_row(-7, 3), std::nullopt);
    EXPECT_EQ(settings_row(3, 3), std::nullopt);
    EXPECT_EQ(settings_row(0, 0), std::nullopt);
    EXPECT_EQ(settings_row(2, 3), std::optional<std::size_t>(2));
}

TEST(SettingsProfileChoice, PinProfilesWaitTheOthersAreEnteredAndTheActiveOneIsKept) {
    const std::vector<ProfileSummary> profiles{profile(1, "Mum", true, false), profile(2, "Tom", false, true)};
    using K = ProfileChoice::Kind;
    const std::optional<ProfileId> none;
    // Unlike settings_row, a negative row has a meaning here: it picks the account's default
    // scope. Only a row past the end picks nothing.
    struct Case {
        int row;
        std::optional<ProfileId> active;
        ProfileChoice expected;
    };
    // The profile already active is checked before its PIN: row 0 with profile 1 active is Kept,
    // the same row with profile 2 active is AskPin. Going back to the default scope from a profile
    // asks for no PIN.
    const Case cases[] = {
        {-1, none, {K::Enter, std::nullopt}}, // the account's default scope
        {-5, none, {K::Enter, std::nullopt}},
        {0, none, {K::AskPin, ProfileId{0, 1}}},
        {1, none, {K::Enter, ProfileId{0, 2}}},
        {2, none, {K::Nothing, std::nullopt}}, // the chip is from an older list
        // Entered already: its PIN is not asked again, nothing switches.
        {0, ProfileId{0, 1}, {K::Kept, ProfileId{0, 1}}},
        {1, ProfileId{0, 2}, {K::Kept, ProfileId{0, 2}}},
        {0, ProfileId{0, 2}, {K::AskPin, ProfileId{0, 1}}},
        {-1, ProfileId{0, 1}, {K::Enter, std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(choose_profile(c.row, profiles, c.active), c.expected) << c.row;
}

TEST(SettingsProfileChoice, TheWaitingProfileIsFoundByIdWhereverItMoved) {
    // The prompt remembers the profile's id rather than its row, because the list can change while
    // the PIN is being typed.
    const std::optional<ProfileId> waiting = ProfileId{0, 2};
    EXPECT_EQ(pin_profile_index(waiting, {profile(1, "A", false, false), profile(2, "B", true, false)}), 1);
    // A profile added before it moves it down; the index follows.
    EXPECT_EQ(pin_profile_index(waiting, {profile(3, "0", false, false), profile(1, "A", false, false),
                                          profile(2, "B", true, false)}),
              2);
    // -1 stands for no row, both when the waiting profile has gone from the list and when no
    // profile is waiting.
    EXPECT_EQ(pin_profile_index(waiting, {profile(1, "A", false, false)}), -1);
    EXPECT_EQ(pin_profile_index(std::nullopt, {profile(2, "B", true, false)}), -1);
}

// Nothing typed never removes a PIN without a word nor closes the prompt: it removes a PIN that is
// there (and the controller says so), or asks for the digits.
TEST(SettingsPins, NothingTypedRemovesAPinThatIsThereOrAsksForTheDigits) {
    struct Case {
        const char* pin;
        bool has_pin;
        SetPinRequest request;
    };
    // Whether a PIN exists matters only when the field is empty: "" gives Remove with one and
    // AskForDigits without. A text that is not empty gives Save either way, and its content is not
    // judged here.
    const Case cases[] = {
        {"", true, SetPinRequest::Remove},       {"", false, SetPinRequest::AskForDigits},
        {"2468", true, SetPinRequest::Save},     {"2468", false, SetPinRequest::Save},
        {" ", false, SetPinRequest::Save}, // not digits: the profiles service says so
    };
    // The quotes in the message keep the empty and the one-space input apart when a case fails.
    for (const Case& c : cases) EXPECT_EQ(set_pin_request(c.pin, c.has_pin), c.request) << "'" << c.pin << "' " << c.has_pin;
    EXPECT_EQ(kPinNothingToRemoveText, "This profile has no PIN to remove. Type 4 to 12 digits first.");

    // A returned text means the prompt has to ask for the PIN; nullopt means the typed PIN goes on
    // to be tried. Without a profile name the sentence falls back to "the profile's PIN".
    EXPECT_EQ(unlock_without_pin_text("", "Mia"), std::optional<std::string>("Type the PIN for Mia first."));
    EXPECT_EQ(unlock_without_pin_text("", ""), std::optional<std::string>("Type the profile's PIN first."));
    EXPECT_EQ(unlock_without_pin_text("1234", "Mia"), std::nullopt);
    EXPECT_EQ(unlock_without_pin_text("0", "Mia"), std::nullopt); // a wrong PIN is tried and refused
}

// ---------------------------------------------------------------- preferences

TEST(SettingsPreferenceForms, FlagsAreComparedExactly) {
    struct Case {
        std::optional<std::string> stored;
        bool on_flag;
        bool off_flag;
    };
    // The two readers differ in what they fall back to. The on flag is true only for exactly "on",
    // the off flag is false only for exactly "off". An absent, empty, misspelt or padded value
    // therefore leaves each at its default: "OFF" reads as false and true, the same as nothing
    // stored.
    const Case cases[] = {
        {std::nullopt, false, true}, {"on", true, true},   {"off", false, false}, {"On", false, true},
        {"on ", false, true},        {"OFF", false, true}, {"off ", false, true}, {"true", false, true},
        {"", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(preference_on_flag(c.stored), c.on_flag) << c.stored.value_or("<absent>");
        EXPECT_EQ(preference_off_flag(c.stored), c.off_flag) << c.stored.value_or("<absent>");
    }
    EXPECT_EQ(preference_text(std::nullopt), "");
    // Text preferences are passed on as stored, spaces included; an absent one becomes the empty
    // string.
    EXPECT_EQ(preference_text(" en "), " en ");
}

TEST(SettingsPreferenceForms, NothingStoredAgainstNoModule) {
    // Eight absent values, one for each preference. The vector carries no keys, so values are
    // matched by position and a new preference changes the length and order used here.
    const SettingsPreferences nothing = settings_preferences(std::vector<std::optional<std::string>>(8));
    EXPECT_TRUE(nothing.autoplay);
    EXPECT_TRUE(nothing.anime_dub_first);
    EXPECT_FALSE(nothing.subtitle_background);
    // The size stays empty at this stage; the default "medium" is filled in when the view is
    // built, as the test of the whole view checks.
    EXPECT_EQ(nothing.subtitle_size, "");
    const SettingsPreferences none = settings_preferences_without_service();
    // The one difference checked against an empty store: without the service autoplay is off,
    // while the dub preference keeps its default.
    EXPECT_FALSE(none.autoplay);
    EXPECT_TRUE(none.anime_dub_first);

    const SettingsPreferences read = settings_preferences(
        {"large", "on", "any", "off", "2048", "off", "en,eng", "de"});
    // The second, fourth and sixth values are flags and come out as bools; the other five stay
    // text, so "2048" is not turned into a number.
    EXPECT_EQ(read, (SettingsPreferences{"large", true, "any", false, "2048", false, "en,eng", "de"}));
}

// ---------------------------------------------------------------- add-on sync

TEST(SettingsAddonSync, AgesAndTheStatusLine) {
    // Times are in seconds. The value is larger than the longest age in the table, so none of the
    // past times goes below zero.
    const std::int64_t now = 1'000'000;
    struct Case {
        std::optional<std::int64_t> last;
        const char* text;
    };
    // The cases stand on both sides of each step, and ages are rounded down: 3599 s is 59 min,
    // 3600 s is 1 h, 86399 s is 23 h. A time later than now, as when the clock was set back, reads
    // "just now" instead of a negative age.
    const Case cases[] = {
        {std::nullopt, "never"}, {now - 59, "just now"}, {now - 60, "1 min ago"}, {now - 3599, "59 min ago"},
        {now - 3600, "1 h ago"}, {now - 86399, "23 h ago"}, {now - 86400, "1 days ago"},
        {now - 3 * 86400 - 1, "3 days ago"}, {now, "just now"}, {now + 500, "just now"},
    };
    for (const Case& c : cases) EXPECT_EQ(sync_age_text(c.last, now), c.text);

    EXPECT_EQ(addon_sync_status_line(std::nullopt, now), "");
    // Without a linked account name there is no line, even though this status has a sync time and
    // a count of 3.
    EXPECT_EQ(addon_sync_status_line(LinkStatus{std::nullopt, now, 3}, now), "");
    // 120 seconds back is 120 / 60 = 2 minutes.
    EXPECT_EQ(addon_sync_status_line(LinkStatus{"me@example.org", now - 120, 3}, now),
              "Linked as me@example.org. Last synced 2 min ago; 3 add-on(s) managed by sync. Sync again after "
              "changing add-ons in Stremio.");
    EXPECT_EQ(addon_sync_status_line(LinkStatus{"me@example.org", std::nullopt, 0}, now),
              "Linked as me@example.org. Last synced never; 0 add-on(s) managed by sync. Sync again after "
              "changing add-ons in Stremio.");
}

// A link says what its sync did; one that found every add-on installed already says they are up
// to date rather than "Imported 0 catalog and 0 source add-on(s)".
TEST(SettingsAddonSync, TheLinkNoticeSaysWhenTheAddonsWereAlreadyThere) {
    struct Case {
        const char* what;
        SyncReport report;
        const char* notice;
    };
    // The first two numbers are the imported catalog and source add-ons, and one above zero is
    // enough for the counted sentence. With both at zero the last two decide: 3 and 3 mean all
    // were there already, 0 and 0 that there was nothing to import, and 2 and 1, which differ,
    // fall back to the counts.
    const Case cases[] = {
        {"some imported", {1, 2, 0, 0, 0}, "Linked. Imported 1 catalog and 2 source add-on(s)."},
        {"some imported, others there already", {0, 1, 0, 3, 3}, "Linked. Imported 0 catalog and 1 source add-on(s)."},
        {"all there already (linked again)", {0, 0, 0, 3, 3}, "Linked. Your Stremio add-ons are already installed and up to date."},
        {"none on the account", {0, 0, 0, 0, 0}, "Linked. Your Stremio account has no add-ons to import."},
        {"nothing imported, some refused", {0, 0, 0, 2, 1}, "Linked. Imported 0 catalog and 0 source add-on(s)."},
    };
    for (const Case& c : cases) EXPECT_EQ(addon_link_notice(c.report, "Stremio"), c.notice) << c.what;
}

TEST(SettingsAddons, ABlankAddressInstallsNothingAndSaysWhatToType) {
    // The last text is a no-break space and an ideographic space, each several bytes in UTF-8, so
    // a check of single bytes for ASCII spaces would not find it blank.
    for (const char* blank : {"", " ", "\t\n", "\u00a0\u3000"}) EXPECT_TRUE(addon_address_blank(blank)) << blank;
    // Only blankness is decided here: "x" passes although it is no address, and spaces around an
    // address do not make it blank.
    for (const char* address : {"x", " https://a.example/manifest.json "}) EXPECT_FALSE(addon_address_blank(address)) << address;
    EXPECT_EQ(kAddonAddressMissingText,
              "Paste the add-on's address first (it ends in manifest.json).");
}

// ---------------------------------------------------------------- the whole view

TEST(SettingsViewTest, DefaultsAndFlagsFromTheGathering) {
    // Nothing is stored and the lock is closed, so the checks below show the defaults the view
    // fills in and what it still holds while most sections are hidden.
    SettingsSnapshot data;
    data.accounts = {account(1, "Ada", true), account(2, "Bea", false)};
    data.settings_unlocked = false;
    data.profiles = {profile(1, "Mum", true, false)};
    data.preferences = settings_preferences(std::vector<std::optional<std::string>>(8));
    data.cards = {{CapabilityKey{"ConnectionNortaAccount", 1}, ConnectionCard{"Website", "", "", {}, {}, {}, false, false}}};
    SettingsViewContext context;
    // Signed in as the plain user and in no profile, which is why default_scope is expected to be
    // true and is_master false.
    context.identity = IdentityState::account(AccountId{0, 2});
    context.accounts_available = context.profiles_available = context.preferences_available = true;
    context.pin_waiting = ProfileId{0, 1};
    context.skin_names = {"Dark", "Light"};
    // Only two skins are named, so index 5 is out of range and the view is expected to fall back
    // to row 0.
    context.skin_index = 5;

    const SettingsView view = build_settings_view(data, context);
    EXPECT_EQ(view.best_match_mb, "5120");
    EXPECT_EQ(view.subtitle_size, "medium");
    EXPECT_TRUE(view.english_streams_first);
    EXPECT_TRUE(view.default_scope);
    EXPECT_EQ(view.pin_profile_index, 0);
    EXPECT_EQ(view.skin_index, 0);
    EXPECT_EQ(view.addon_sync_name, "Stremio");
    EXPECT_EQ(view.account.account_name, "Bea");
    EXPECT_FALSE(view.account.is_master);
    // The closed lock hides the add-ons section, and no avatars were gathered, so "edit-user" is
    // missing too. The website card is still in service_cards with its section set: hiding a
    // section does not drop its cards.
    EXPECT_EQ(ids(view.sections), (std::vector<std::string>{"account"}));
    ASSERT_EQ(view.service_cards.size(), 1U);
    EXPECT_EQ(view.service_cards[0].section, "addons");
    // The account in use is marked: its "Delete" asks first.
    EXPECT_EQ(view.accounts, (std::vector<AccountRowData>{{"Ada", true, true, false}, {"Bea", false, false, true}}));

    // Only the exact choice changes the flag: with nothing stored English comes first, with "any"
    // it does not. The view is rebuilt from the same data, so this is the one difference.
    data.preferences.stream_language = "any";
    EXPECT_FALSE(build_settings_view(data, context).english_streams_first);
}

// An add-on's own name and description, listed whole (an add-on installed before its manifest was
// cut when read): the rows show them cut as a title and an overview are.
TEST(SettingsViewTest, AddonRowsCutAnAddonsLongTexts) {
    // One mebibyte of text, far beyond both limits.
    const std::string huge(std::size_t{1} << 20, 'x');
    SettingsSnapshot data;
    data.catalog_addons = {{"https://a/manifest.json", huge, huge, true}};
    data.source_addons = {{"https://b/manifest.json", "Subs", "Subtitles", false}, {"https://c/manifest.json", huge, "", true}};
    const SettingsView view = build_settings_view(data, SettingsViewContext{});
    // The limits count characters and include the ellipsis: 299 + 1 = 300 for a title and 1999 + 1
    // = 2000 for an overview. In bytes the title is 302, as the ellipsis takes three in UTF-8.
    const std::string title = std::string(299, 'x') + "\u2026";
    const std::string overview = std::string(1999, 'x') + "\u2026";
    ASSERT_EQ(view.catalog_addons.size(), 1U);
    // Compared inside EXPECT_TRUE so that a failure prints the size; EXPECT_EQ would print the
    // whole text, which can be a megabyte.
    EXPECT_TRUE(view.catalog_addons[0].name == title) << view.catalog_addons[0].name.size() << " bytes";
    EXPECT_TRUE(view.catalog_addons[0].description == overview) << view.catalog_addons[0].description.size() << " bytes";
    EXPECT_EQ(view.catalog_addons[0].address, "https://a/manifest.json");
    ASSERT_EQ(view.source_addons.size(), 2U);
    // Short texts come through unchanged. The row puts the address third, while the gathered
    // add-on has it first.
    EXPECT_EQ(view.source_addons[0], (AddonRowData{"Subs", "Subtitles", "https://b/manifest.json", false}));
    EXPECT_TRUE(view.source_addons[1].name == title) << view.source_addons[1].name.size() << " bytes";
}

TEST(SettingsRefresh, OnlyACardWaitingForASignInAsksAgain) {
    struct Case {
        const char* what;
        std::optional<DeviceSignIn> sign_in;
        bool waiting;
        bool again;
    };
    // A sign-in counts only with both its address and its code, since the user needs the two
    // together. A card marked as waiting counts without either.
    const Case cases[] = {
        {"a plain card", std::nullopt, false, false},
        {"a device sign-in offered", DeviceSignIn{"https://example.test/link", "ABCD-1234"}, false, true},
        {"a sign-in block without its code", DeviceSignIn{"https://example.test/link", ""}, false, false},
        {"a sign-in block without its address", DeviceSignIn{"", "ABCD-1234"}, false, false},
        {"a sign-in in progress", std::nullopt, true, true},
    };
    for (const Case& c : cases) {
        SettingsSnapshot data;
        // A plain card goes in first, so the search has to look beyond the first card to find the
        // one that is waiting.
        data.cards.push_back({CapabilityKey{"ConnectionOther", 1}, ConnectionCard{}});
        SettingsCard waiting{CapabilityKey{"ConnectionTest", 1}, ConnectionCard{}};
        waiting.card.sign_in = c.sign_in;
        waiting.card.waiting = c.waiting;
        data.cards.push_back(waiting);
        EXPECT_EQ(settings_need_refresh(data), c.again) << c.what;
    }
    EXPECT_FALSE(settings_need_refresh(SettingsSnapshot{})) << "no cards at all";
}

// A card's action running (an update downloading) is read every second, so its share shows as it
// comes; a waiting sign-in every 5 s.
TEST(SettingsRefresh, EverySecondWhileACardsActionRuns) {
    // The argument lists the keys of the cards whose action is running. One key is enough for the
    // short interval, and an empty list gives the long one.
    EXPECT_EQ(settings_refresh_interval({"ConnectionZAbout@1"}), std::chrono::milliseconds(1000));
    EXPECT_EQ(settings_refresh_interval({"ConnectionTrakt@1", "ConnectionZAbout@1"}), std::chrono::milliseconds(1000));
    EXPECT_EQ(settings_refresh_interval({}), std::chrono::milliseconds(5000));
}

TEST(SettingsModuleLines, StatusesAndTheEmptyComposition) {
    // With no modules the list holds one sentence instead of being empty, so the page has
    // something to show.
    EXPECT_EQ(module_lines({}), (std::vector<std::string>{"No feature modules are installed."}));
    // The third field has three states: true is running, false is failed with the reason after the
    // colon, and nullopt is unknown, meaning no status has been given.
    EXPECT_EQ(module_lines({{"Accounts", "0.1.0", true, ""}, {"Trakt", "0.2.0", false, "no network"},
                            {"Plex", "1.0.0", std::nullopt, ""}}),
              (std::vector<std::string>{"Accounts 0.1.0 \u2014 running", "Trakt 0.2.0 \u2014 failed: no network",
                                        "Plex 1.0.0 \u2014 unknown"}));
}

} // namespace nortavine::desktop::settings_model_test
