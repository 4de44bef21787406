// What is typed into the connection cards: kept by the card's service and field, whatever place
// the card takes in the list; taken out by the card's submit; dropped with the card.
#include "screens/settings/core/connection_form_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nortavine::desktop::connection_form_values_test {
namespace {

const CapabilityKey kPlex{"ConnectionPlex", 1};
const CapabilityKey kTmdb{"ConnectionTmdb", 1};
const CapabilityKey kTrakt{"ConnectionTrakt", 1};

SettingsCard card(const CapabilityKey& service, std::vector<std::string> fields) {
    SettingsCard entry{service, ConnectionCard{}};
    for (const std::string& id : fields) entry.card.fields.push_back(CardField{id, "Label", "", "", id == "password"});
    return entry;
}

SettingsSnapshot cards(std::vector<SettingsCard> list) {
    SettingsSnapshot data;
    data.cards = std::move(list);
    return data;
}

} // namespace

TEST(ConnectionFormValuesTest, APlaceNamesACardOnlyWithinTheList) {
    const SettingsSnapshot data = cards({card(kPlex, {"server"}), card(kTmdb, {"api-key"})});
    struct Case {
        int index;
        std::optional<CapabilityKey> service;
    };
    const Case cases[] = {{0, kPlex}, {1, kTmdb}, {2, std::nullopt}, {-1, std::nullopt}, {-2, std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(card_service_at(data, c.index), c.service) << c.index;

    // A place outside the list, or a field the card does not have, keeps nothing.
    ConnectionFormValues values;
    EXPECT_FALSE(values.remember(data, -1, "server", "http://a"));
    EXPECT_FALSE(values.remember(data, 2, "server", "http://a"));
    EXPECT_FALSE(values.remember(data, 1, "server", "http://a"));
    EXPECT_TRUE(values.empty());
}

TEST(ConnectionFormValuesTest, AValueStaysWithItsServiceWhenACardAboveGoes) {
    ConnectionFormValues values;
    // Plex, TMDB, Trakt: the password is typed into Trakt, third.
    const SettingsSnapshot before = cards({card(kPlex, {"password"}), card(kTmdb, {"password"}), card(kTrakt, {"password"})});
    ASSERT_TRUE(values.remember(before, 2, "password", "hunter2"));
    ASSERT_TRUE(values.remember(before, 1, "password", "first"));
    ASSERT_TRUE(values.remember(before, 1, "password", "second")); // replaces

    // Plex's card failed on the next gathering: Trakt is second now, TMDB first.
    const SettingsSnapshot after = cards({card(kTmdb, {"password"}), card(kTrakt, {"password"})});
    values.keep_cards_of(after);
    EXPECT_EQ(values.size(), 2U);
    EXPECT_EQ(values.take(*card_service_at(after, 1)), (FieldValues{{"password", "hunter2"}}));
    EXPECT_EQ(values.take(*card_service_at(after, 0)), (FieldValues{{"password", "second"}}));
    EXPECT_TRUE(values.empty()) << "a submit takes the card's values out";
}

TEST(ConnectionFormValuesTest, OnlyTouchedFieldsAreTakenAndOnlyForThatCard) {
    ConnectionFormValues values;
    const SettingsSnapshot data = cards({card(kPlex, {"server", "user", "password"}), card(kTmdb, {"api-key"})});
    ASSERT_TRUE(values.remember(data, 0, "user", "ada"));
    ASSERT_TRUE(values.remember(data, 0, "server", ""));  // emptied on purpose: still sent
    ASSERT_TRUE(values.remember(data, 1, "api-key", "k"));
    EXPECT_EQ(values.take(kPlex), (FieldValues{{"server", ""}, {"user", "ada"}}));
    EXPECT_EQ(values.take(kPlex), FieldValues{}) << "nothing left to send twice";
    EXPECT_EQ(values.value(kTmdb, "api-key"), "k");
}

TEST(ConnectionFormValuesTest, ACardLeavingTheListTakesItsValues) {
    ConnectionFormValues values;
    const SettingsSnapshot data = cards({card(kPlex, {"user"}), card(kTmdb, {"api-key"})});
    ASSERT_TRUE(values.remember(data, 0, "user", "ada"));
    ASSERT_TRUE(values.remember(data, 1, "api-key", "k"));
    values.keep_cards_of(cards({card(kTmdb, {"api-key"})}));
    EXPECT_EQ(values.value(kPlex, "user"), std::nullopt);
    EXPECT_EQ(values.value(kTmdb, "api-key"), "k");
    // The same service under another major version is another card.
    values.keep_cards_of(cards({card(CapabilityKey{"ConnectionTmdb", 2}, {"api-key"})}));
    EXPECT_TRUE(values.empty());
}

} // namespace nortavine::desktop::connection_form_values_test
