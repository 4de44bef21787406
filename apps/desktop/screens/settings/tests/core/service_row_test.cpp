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

} // namespace
} // namespace nortavine::desktop
