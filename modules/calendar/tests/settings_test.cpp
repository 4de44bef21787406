// The sports card of the settings page: the followed list in Preferences@1, the TheSportsDB key
// in the credential store, per account, never shown once saved.
#include "application/settings.hpp"

#include "home_fakes.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/modules/calendar.hpp"
#include "switchable_store.hpp"

#include <gtest/gtest.h>

namespace nortavine::calendar {
namespace {

using home_testing::Harness;
using home_testing::Present;
using home_testing::Script;
using testing_support::SwitchableStore;

const AccountId kBen{0xB, 2};
const ProfileId kKid{0xC, 3};

// Reaches the card through the ConnectionService capability that the module offers, and not
// through its classes. The store and the script are shared with the module, so a test can look at
// what was saved or make either of them fail.
class SportsCard : public ::testing::Test {
protected:
    explicit SportsCard(Present present = {}) : harness_("calendar", new_calendar_module(store_), script_, present) {
        card_service_ = harness_.service(typed_capability<ConnectionService>(CapabilityKey{"ConnectionCalendar", 1}));
    }

    // Throws when no card comes back, which GoogleTest reports as a failure. Even the tests with a
    // broken store expect a card, so an error here is never a normal outcome.
    ConnectionCard card(IdentityState who = home_testing::kAccount) {
        auto answer = harness_.run(card_service_->card(who));
        if (!answer) throw std::runtime_error(answer.error().message);
        return *answer;
    }
    ServiceResult<std::string> submit(FieldValues fields, IdentityState who = home_testing::kAccount) {
        return harness_.run(card_service_->submit(who, std::move(fields)));
    }
    ServiceResult<std::string> act(std::string action, IdentityState who = home_testing::kAccount) {
        return harness_.run(card_service_->action(who, std::move(action)));
    }
    // Takes the lock because the script is shared with the running module. "(none)" keeps a list
    // that was never saved apart from one saved as empty.
    std::string stored() {
        std::lock_guard guard(script_->lock);
        auto found = script_->preferences.find("calendar.sports");
        return found == script_->preferences.end() ? "(none)" : found->second;
    }
    std::string entry(const IdentityState& who = home_testing::kAccount) const { return sportsdb_entry_name(who); }

    // Members are initialised in the order of their declaration, and harness_ is built from store_
    // and script_. Moving it above them would hand it pointers that are not yet constructed.
    std::shared_ptr<SwitchableStore> store_ = std::make_shared<SwitchableStore>();
    std::shared_ptr<Script> script_ = std::make_shared<Script>();
    Harness harness_;
    std::shared_ptr<ConnectionService> card_service_;
};

TEST_F(SportsCard, FreshCard) {
    const ConnectionCard fresh = card();
    EXPECT_EQ(fresh.title, "Calendar: sports");
    EXPECT_EQ(fresh.status, "Not following any sports yet.");
    EXPECT_FALSE(fresh.connected);
    EXPECT_FALSE(fresh.waiting);
    EXPECT_FALSE(fresh.sign_in);
    // The only action is removing a saved key, so a card without a key offers none.
    EXPECT_TRUE(fresh.actions.empty());
    ASSERT_EQ(fresh.fields.size(), 2U);
    EXPECT_EQ(fresh.fields[0], (CardField{"follow", "Teams and leagues to follow", "", "e.g. NHL, NFL, Soo Greyhounds", false}));
    EXPECT_EQ(fresh.fields[1], (CardField{"key", "TheSportsDB API key (optional)", "", "For full seasons of other teams", true}));
    EXPECT_NE(fresh.description.find("credential store"), std::string::npos);
}

TEST_F(SportsCard, FollowedListIsNormalised) {
    struct Case {
        std::string typed;
        std::string kept;
    };
    // Separators become ", " and blanks go, but case and order stay as typed. "  nhl ,, ;oilers ;"
    // splits into five pieces, of which three are blank, and gives "nhl, oilers".
    const Case cases[] = {
        {"NHL;NFL;Soo Greyhounds", "NHL, NFL, Soo Greyhounds"},
        {"  nhl ,, ;oilers ;", "nhl, oilers"},
        {"\xC2\xA0" "Maple Leafs\xE2\x80\x83", "Maple Leafs"},
        {"   ", ""},
        {"", ""},
    };
    // All cases run against the same stored list. "Maple Leafs" is still there when the blank
    // input is submitted, so that case also shows that a blank list field clears what was saved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(submit({{"follow", c.typed}}), "Sports saved.");
        EXPECT_EQ(stored(), c.kept);
        const ConnectionCard shown = card();
        EXPECT_EQ(shown.fields.at(0).value, c.kept);
        EXPECT_EQ(shown.connected, !c.kept.empty());
        EXPECT_EQ(shown.status, c.kept.empty() ? "Not following any sports yet." : "Following " + c.kept + ".");
    }
}

TEST_F(SportsCard, KeyIsSavedTrimmedNeverShownAndForgotten) {
    ASSERT_EQ(submit({{"follow", "NHL"}, {"key", "  12345 \t"}}), "Sports saved.");
    EXPECT_EQ(store_->peek(entry()), "12345");
    ConnectionCard saved = card();
    EXPECT_EQ(saved.status, "Following NHL. Full seasons from TheSportsDB.");
    // As the field always comes back empty, a form sent without touching it carries a blank key.
    // That is why blanks below must leave the saved key alone and removal needs its own action.
    EXPECT_EQ(saved.fields.at(1).value, "") << "the key is never shown";
    EXPECT_EQ(saved.fields.at(1).placeholder, "Saved \u2014 type a new key to replace it");
    ASSERT_EQ(saved.actions, (std::vector<CardAction>{{"forget-key", "Remove TheSportsDB key", false}}));
    for (const CardField& field : saved.fields) EXPECT_EQ(field.value.find("12345"), std::string::npos);

    // Blanks leave the key; a new one replaces it.
    ASSERT_EQ(submit({{"key", "   "}}), "Sports saved.");
    EXPECT_EQ(store_->peek(entry()), "12345");
    EXPECT_EQ(stored(), "NHL") << "a submit without the follow field keeps the list";
    // Fields with an unknown name are ignored and do not fail the submit.
    ASSERT_EQ(submit({{"key", "678"}, {"other", "x"}}), "Sports saved.");
    EXPECT_EQ(store_->peek(entry()), "678");

    EXPECT_EQ(act("forget-key"), "TheSportsDB key removed.");
    EXPECT_EQ(store_->peek(entry()), std::nullopt);
    EXPECT_TRUE(card().actions.empty());
    EXPECT_EQ(act("forget-key"), "TheSportsDB key removed.") << "nothing to remove is done too";
}

// The entry name is built from the account alone. A key saved by a profile is found by its account
// and the other way round, while an identity without an account uses the bare name with no suffix.
TEST_F(SportsCard, KeysBelongToAccounts) {
    const IdentityState ben = IdentityState::account(kBen);
    const IdentityState bens_kid = IdentityState::profile(kBen, kKid);
    ASSERT_EQ(submit({{"key", "bens"}}, bens_kid), "Sports saved.");
    EXPECT_EQ(entry(bens_kid), "calendar:thesportsdb:" + fmt_account_id(kBen));
    EXPECT_EQ(store_->peek(entry(ben)), "bens") << "every profile of an account shares its key";
    EXPECT_EQ(store_->peek(entry()), std::nullopt) << "another account has none";
    ASSERT_EQ(submit({{"key", "nobodys"}}, IdentityState::anonymous()), "Sports saved.");
    EXPECT_EQ(store_->peek("calendar:thesportsdb"), "nobodys");
    EXPECT_EQ(card(ben).actions.size(), 1U);
    EXPECT_TRUE(card().actions.empty());
}

TEST_F(SportsCard, AnEmptyStoredKeyCountsAsNone) {
    // Written straight into the store, since a submit with a blank key would not save anything.
    store_->put(entry(), "");
    const ConnectionCard shown = card();
    EXPECT_TRUE(shown.actions.empty());
    EXPECT_EQ(shown.fields.at(1).placeholder, "For full seasons of other teams");
}

TEST_F(SportsCard, FailuresSayWhatHappened) {
    // Action names are compared exactly, including case.
    EXPECT_EQ(act("Forget-key").error(), make_request_error("Unknown action."));
    EXPECT_EQ(act("").error(), make_request_error("Unknown action."));

    // A store that cannot be used: the card shows no key, saving and removing say so, and the
    // followed list saved before the key stays.
    store_->put(entry(), "kept");
    store_->failing = true;
    EXPECT_TRUE(card().actions.empty());
    const auto saved = submit({{"follow", "NFL"}, {"key", "new"}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), make_request_error("The system credential store isn't available."));
    EXPECT_FALSE(saved.error().transient);
    // The list is written first and is not rolled back when the key then fails, so a submit that
    // returns an error may still have changed the list.
    EXPECT_EQ(stored(), "NFL");
    EXPECT_EQ(act("forget-key").error(), make_request_error("The system credential store isn't available."));
    store_->failing = false;
    // Neither the failed save nor the failed removal touched the old key.
    EXPECT_EQ(store_->peek(entry()), "kept");

    // A list the store refuses: its error as it is, and the key is not looked at.
    {
        std::lock_guard guard(script_->lock);
        script_->preferences_fail = true;
    }
    // Here the first of the two steps fails, and the submit returns before it reaches the key.
    const auto refused = submit({{"follow", "NHL"}, {"key", "other"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "preferences are broken");
    EXPECT_EQ(store_->peek(entry()), "kept");
    // "NFL" was saved above, yet the card still comes back, with the status of an empty list.
    EXPECT_EQ(card().status, "Not following any sports yet.") << "a list that cannot be read is no list";
}

// Runs the same card in a harness without the preferences service, which is a different case from
// one that is there and fails.
class SportsCardWithoutSettings : public SportsCard {
protected:
    SportsCardWithoutSettings() : SportsCard(Present{.preferences = false}) {}
};

TEST_F(SportsCardWithoutSettings, FollowingNeedsTheSettingsModule) {
    EXPECT_EQ(card().status, "Not following any sports yet.");
    // The list comes first here too, so its error ends the submit before the key is saved.
    const auto saved = submit({{"follow", "NHL"}, {"key", "abc"}});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), make_request_error("Settings storage isn't available."));
    EXPECT_EQ(store_->peek(entry()), std::nullopt) << "the key is not saved either";
    // Without the list field the preferences are not needed, so a key alone can still be saved.
    EXPECT_EQ(submit({{"key", "abc"}}), "Sports saved.");
}

} // namespace
} // namespace nortavine::calendar
