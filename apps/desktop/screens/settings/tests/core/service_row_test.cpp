#include "screens/settings/core/service_card.hpp"
#include "screens/settings/core/service_row.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop {
namespace {

ConnectionCard tmdb_card() {
    ConnectionCard card;
    card.title = "TMDB";
    card.description = "Catalogues and details";
    card.status = "Not connected";
    card.fields = {CardField{"api-key", "API key", "abc123", "Paste your key", true},
                   CardField{"region", "Region", "GB", "", false}};
    card.actions = {CardAction{"save", "Save", true}, CardAction{"remove", "Disconnect", false}};
    card.connected = false;
    return card;
}

TEST(ServiceCardRow, TextsFormActionsAndPhoneRowsFollowTheCard) {
    const ServiceRow row = service_card_to_ui(tmdb_card());
    EXPECT_EQ(row.title, "TMDB");
    EXPECT_EQ(row.description, "Catalogues and details");
    EXPECT_EQ(row.status, "Not connected");
    EXPECT_EQ(row.section, "services");
    EXPECT_FALSE(row.connected);
    // Without a sign-in block: no picture and no address or code.
    EXPECT_TRUE(row.qr_code.empty());
    EXPECT_EQ(row.sign_in_address, "");
    EXPECT_EQ(row.sign_in_code, "");

    const std::vector<ServiceFormRow> form{{"api-key", "API key", "Paste your key", "", true},
                                           {"region", "Region", "", "GB", false}};
    EXPECT_EQ(row.form_rows, form) << "a saved secret never reaches the screen: the field shows its placeholder";
    const std::vector<ServicePhoneRow> phone{{"TMDB/api-key", "API key", "", true}, {"TMDB/region", "Region", "GB", false}};
    EXPECT_EQ(row.phone_rows, phone) << "a secret value never goes to the phone";
    const std::vector<ServiceActionRow> actions{{"save", "Save", true}, {"remove", "Disconnect", false}};
    EXPECT_EQ(row.action_rows, actions);
}

// A card that lists things (the downloads'): each entry with its own buttons, in the card's
// order; the buttons no entry names stay in the card's row, and the status that repeats the
// entries' lines is not shown again.
TEST(ServiceCardRow, EachEntryTakesItsOwnActions) {
    ConnectionCard card;
    card.title = "Downloads";
    card.status = "Heat: ready offline\nRonin: cancelled";
    card.actions = {CardAction{"open:2", "Open Heat", false}, CardAction{"delete:2", "Delete Heat", false},
                    CardAction{"delete:1", "Clear Ronin", false}, CardAction{"refresh", "Refresh", false}};
    card.entries = {CardEntry{"download:2", "Heat: ready offline", {"delete:2", "open:2", "open:2"}},
                    CardEntry{"download:1", "Ronin: cancelled", {"delete:1", "gone:9"}},
                    CardEntry{"download:0", "Old: waiting", {}}};
    const ServiceRow row = service_card_to_ui(card);
    EXPECT_EQ(row.status, "");
    EXPECT_EQ(row.entry_rows,
              (std::vector<ServiceEntryRow>{
                  {"download:2", "Heat: ready offline", {{"open:2", "Open Heat", false}, {"delete:2", "Delete Heat", false}}},
                  {"download:1", "Ronin: cancelled", {{"delete:1", "Clear Ronin", false}}},
                  {"download:0", "Old: waiting", {}}}));
    EXPECT_EQ(row.action_rows, (std::vector<ServiceActionRow>{{"refresh", "Refresh", false}}));

    // Without entries the card is as it was: its status and every action in its row.
    card.entries.clear();
    const ServiceRow plain = service_card_to_ui(card);
    EXPECT_EQ(plain.status, "Heat: ready offline\nRonin: cancelled");
    EXPECT_TRUE(plain.entry_rows.empty());
    EXPECT_EQ(plain.action_rows.size(), 4u);
}

TEST(ServiceCardRow, ASignInBlockGivesItsAddressCodeAndQrCodeAtFourPixelsPerModule) {
    ConnectionCard card = tmdb_card();
    card.fields.clear();
    card.actions.clear();
    card.connected = true;
    card.sign_in = DeviceSignIn{"http://127.0.0.1:8080/", "WXYZ-1234"};
    const ServiceRow row = service_card_to_ui(card);
    EXPECT_TRUE(row.connected);
    EXPECT_EQ(row.sign_in_address, "http://127.0.0.1:8080/");
    EXPECT_EQ(row.sign_in_code, "WXYZ-1234");
    EXPECT_EQ(row.qr_code, *qr_code_image("http://127.0.0.1:8080/", 4));
    EXPECT_EQ(row.qr_code.side, 132);
    EXPECT_TRUE(row.form_rows.empty() && row.phone_rows.empty() && row.action_rows.empty());

    // An address no QR code can hold leaves the picture empty and still shows the address.
    card.sign_in->address = std::string(3000, 'x');
    const ServiceRow long_row = service_card_to_ui(card);
    EXPECT_TRUE(long_row.qr_code.empty());
    EXPECT_EQ(long_row.sign_in_address.size(), 3000U);
}

TEST(ServiceCardRow, TheSettingsRowNamesItsServiceAndPage) {
    const struct {
        const char* key;
        const char* section;
    } cases[] = {
        {"ConnectionNortaAccount@1", "addons"},
        {"ConnectionNortaAccount@2", "addons"},
        {"ConnectionTrakt@1", "services"},
        {"ConnectionNortaAccountExtra@1", "services"},
    };
    for (const auto& c : cases) {
        const ServiceRow row = settings_card_row(*parse_capability_key(c.key), tmdb_card());
        EXPECT_EQ(row.service, c.key);
        EXPECT_EQ(row.section, c.section) << c.key;
        EXPECT_EQ(row.form_rows.at(0).value, "") << "the secret stays off the screen";
    }
}

// A badge says whether a service is connected, so only the cards of services one connects to
// have one; the cards of the app's own features say nothing of a connection, whatever their
// `connected` flag (Home's arranged rows, a download made, About's update check).
TEST(ServiceCardRow, OnlyServicesOneConnectsToShowTheBadge) {
    const struct {
        const char* key;
        bool connected;
        const char* badge;
    } cases[] = {
        {"ConnectionTrakt@1", true, "Connected"},
        {"ConnectionTmdb@1", false, "Not connected"},
        {"ConnectionNortaAccount@1", false, "Not connected"},
        {"ConnectionPlex@1", true, "Connected"},
        {"ConnectionJellyfin@1", false, "Not connected"},
        {"ConnectionIptv@1", true, "Connected"},
        {"ConnectionHome@1", false, ""},
        {"ConnectionHome@1", true, ""},
        {"ConnectionDownloads@1", false, ""},
        {"ConnectionCalendar@1", true, ""},
        {"ConnectionCollections@1", true, ""},
        {"ConnectionZAbout@1", true, ""},
        {"ConnectionHomeServer@1", true, "Connected"}, // another service, not the Home card
    };
    for (const auto& c : cases) {
        ConnectionCard card = tmdb_card();
        card.connected = c.connected;
        const ServiceRow row = settings_card_row(*parse_capability_key(c.key), card);
        ServiceCardState state;
        state.connected = row.connected;
        state.badge = row.badge;
        EXPECT_EQ(service_card_pieces(state).badge, c.badge) << c.key;
    }
}

// An action that opens a title's page is the app's to follow; every other one asks the service.
TEST(ServiceCardRow, OnlyAnActionWithATitleOpensItsPage) {
    const MediaRef heat{*parse_media_id("imdb:tt0113277"), "Heat", std::nullopt, std::nullopt, MediaKind::Movie};
    ConnectionCard card = tmdb_card();
    CardAction open{"open:1", "Open Heat", false};
    open.opens = CardTitleLink{heat, std::nullopt};
    card.actions = {CardAction{"delete:1", "Delete Heat", false}, open};
    const std::pair<const char*, std::optional<CardTitleLink>> cases[] = {
        {"open:1", CardTitleLink{heat, std::nullopt}},
        {"delete:1", std::nullopt},
        {"open:2", std::nullopt}, // not among the card's actions
        {"", std::nullopt},
    };
    for (const auto& [id, opens] : cases) EXPECT_EQ(card_action_opens(card, id), opens) << id;
    // The row the page shows carries the button only, whatever it does.
    const ServiceRow row = service_card_to_ui(card);
    ASSERT_EQ(row.action_rows.size(), 2u);
    EXPECT_EQ(row.action_rows[1].id, "open:1");
    EXPECT_EQ(row.action_rows[1].label, "Open Heat");
}

} // namespace
} // namespace nortavine::desktop
