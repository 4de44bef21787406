// The Simkl card and its PIN sign-in: the module in a running host, card states, the client ID
// and who may change it, the actions, the PIN request and the poller's pace and endings.
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

using namespace nortavine;
using namespace nortavine::simkl_testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Compared in full with the message that both save and remove give a caller who may not change the
// client ID, so the two paths have to share one wording.
constexpr std::string_view kRefused =
    "Only the master account can change the app keys. Unlock the settings to change them.";

// Calls the module's coroutines directly on the harness's own service. That service queues its
// pollers instead of running them, so a test can look at the card between Connect and the first
// poll and then decide when polling starts. GoogleTest builds a new fixture for each test, so
// nothing carries over between tests.
class Connection : public ::testing::Test {
protected:
    // A failed result is recorded and answered with an empty card, so the caller's later
    // comparisons still run and none of them dereferences an error.
    ConnectionCard card(IdentityState who) {
        auto answer = harness.run(simkl::simkl_card(harness.direct(), std::move(who)));
        EXPECT_TRUE(answer);
        return answer ? *answer : ConnectionCard{};
    }
    // The default identity is the master account because other callers are refused unless the
    // settings are unlocked. Tests about trimming or storage therefore needn't deal with
    // permissions.
    ServiceResult<std::string> submit(FieldValues values, IdentityState who = master()) {
        return harness.run(simkl::save_simkl_client_id(harness.direct(), std::move(who), std::move(values)));
    }
    ServiceResult<std::string> action(std::string id, IdentityState who) {
        return harness.run(simkl::simkl_action(harness.direct(), std::move(who), std::move(id)));
    }
    // Writes straight to the credential store, past the trimming and the permission check of
    // submit, so a test can start from any ID, even one with a space or slash in it.
    void save_client_id(std::string_view id = "client-1") { harness.credentials->put(kClientIdEntry, id); }

    // Must stay declared before harness: the harness constructor reads this server's address, and
    // members are destroyed in reverse order, so the server outlives the module that calls it.
    FakeSimkl simkl;
    Harness harness{simkl};
};

// Folds both outcomes into one string for a single comparison. An unexpected success becomes "no
// error: ..." plus its text, which fails the comparison and shows what came back.
std::string error_text(const ServiceResult<std::string>& answer) {
    return answer ? "no error: " + *answer : answer.error().message;
}

} // namespace

TEST(SimklModule, ProvidesItsTwoServicesInARunningHost) {
    FakeSimkl simkl;
    Harness harness(simkl);
    EXPECT_TRUE(harness.provides("CatalogSourceSimkl@1"));
    EXPECT_TRUE(harness.provides("ConnectionSimkl@1"));
    EXPECT_TRUE(harness.catalogs() && harness.connection());
    // Starting the host and looking up both services must not send a single request to Simkl.
    EXPECT_TRUE(simkl.targets().empty());
}

TEST(SimklModule, RegistrationStopsAtTheFirstRefusal) {
    LogCapture log;
    // Only the connection service is declared, so the catalog service is the one refused. The
    // declared one must not be left registered either, which is what anything_provided checks.
    const StartFailure failure = start_with_only({"ConnectionSimkl@1"});
    EXPECT_THAT(failure.reason, HasSubstr("CatalogSourceSimkl@1"));
    EXPECT_FALSE(failure.anything_provided);
}

// The whole path through the host: the client ID saved, the PIN sign-in, the rows, their items,
// and a finished title marked watched from the event bus.
TEST(SimklModule, ConnectsListsAndMarksWatchedInARunningHost) {
    FakeSimkl simkl;
    // pin_reply always hands out the code AB12C, and the poll address ends in that code, so these
    // two replies have to agree.
    simkl.serve("/oauth/pin", pin_reply(R"("expires_in": 900, "interval": 5)"));
    simkl.serve("/oauth/pin/AB12C", R"({"result": "OK", "access_token": "tok-123"})");
    simkl.serve("/sync/all-items/movies/plantowatch",
                R"({"movies": [{"movie": {"title": "Heat", "year": 1995, "ids": {"imdb": "tt0113277"}}}]})");
    simkl.serve("/sync/history", R"({"added": {"movies": 1}})");
    Harness harness(simkl);
    const IdentityState who = user_profile();

    // Saved as the master account because the profile that connects below may not change the
    // client ID. The spaces around it must be gone by the time it appears in the simkl-api-key
    // header checked at the end.
    auto saved = harness.run(harness.connection()->submit(master(), FieldValues{{"client_id", " client-1 "}}));
    ASSERT_EQ(saved, "Simkl client ID saved. Now press Connect.");
    ASSERT_EQ(harness.run(harness.connection()->action(who, "connect")), "");
    // This sign-in runs in the hosted module, whose poller is not in the harness queue, so
    // run_spawned would not reach it. The test waits for the token to be written instead.
    ASSERT_TRUE(harness.credentials->wait_for_write(token_entry(who)));
    EXPECT_EQ(harness.credentials->peek(token_entry(who)), "tok-123");
    auto card = harness.run(harness.connection()->card(who));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Connected");
    EXPECT_TRUE(card->connected);

    auto rows = harness.run(harness.catalogs()->list(who));
    ASSERT_TRUE(rows.is_ready());
    ASSERT_EQ(rows.value().size(), 3u);
    CatalogPageRequest request;
    // The key comes from the listed row rather than from a literal, so the test also proves that a
    // key handed out by list is accepted by page. Only the movie plan-to-watch list is served, so
    // the first row has to be that one.
    request.key = rows.value()[0].key;
    auto page = harness.run(harness.catalogs()->page(who, request));
    ASSERT_TRUE(page.is_ready());
    ASSERT_EQ(page.value().items.size(), 1u);
    EXPECT_EQ(page.value().items[0].title, "Heat");

    MediaRef heat = page.value().items[0];
    HostEvent finished = PlaybackFinished{who, heat, std::nullopt};
    harness.publish(finished);
    // Publishing gives back no result to wait on. Waiting until the server has answered makes sure
    // the report is in the request log before its last entry is read.
    ASSERT_TRUE(simkl.wait_for_answer("/sync/history"));
    const SeenRequest report = simkl.requests().back();
    EXPECT_EQ(report.method, "POST");
    EXPECT_EQ(report.header("simkl-api-key"), "client-1");
    EXPECT_EQ(report.header("Authorization"), "Bearer tok-123");
    // Compared as parsed JSON, so spacing and member order don't matter. The report carries the
    // IMDb ID alone, without title or year.
    EXPECT_TRUE(same_json(report.body, R"({"movies":[{"ids":{"imdb":"tt0113277"}}]})")) << report.body;
}

// The steps build on one another: the same store gains a client ID, then a pending sign-in, then a
// token, and then loses the client ID. Moving a block changes the state that the later ones
// expect.
TEST_F(Connection, CardFollowsClientIdTokenAndPendingSignIn) {
    const IdentityState who = user_profile();
    auto bare = card(who);
    EXPECT_EQ(bare.title, "Simkl");
    EXPECT_EQ(bare.description,
              "Marks what you finish as watched on Simkl and adds your plan-to-watch and watching lists as rows. "
              "Create an app at simkl.com/settings/developer (redirect URI: urn:ietf:wg:oauth:2.0:oob), paste its "
              "client ID, then Connect. Each Nortavine account and profile connects separately.");
    EXPECT_EQ(bare.status, "Not set up");
    EXPECT_EQ(bare.fields, (std::vector<CardField>{{"client_id", "Client ID", "", "From your Simkl app", true}}));
    EXPECT_TRUE(bare.actions.empty());
    EXPECT_FALSE(bare.connected);

    save_client_id();
    // This action is expected on each card below while a client ID is stored, even for an
    // anonymous caller who may not use it. The refusal comes when the action is pressed, not by
    // hiding the button.
    const CardAction forget{"forget-app", "Remove client ID", false};
    auto anonymous = card(IdentityState::anonymous());
    EXPECT_EQ(anonymous.status, "Sign in to Nortavine to connect Simkl.");
    EXPECT_EQ(anonymous.actions, (std::vector<CardAction>{forget}));
    EXPECT_TRUE(anonymous.fields.empty());

    auto idle = card(who);
    EXPECT_EQ(idle.status, "Not connected");
    EXPECT_EQ(idle.actions, (std::vector<CardAction>{{"connect", "Connect", true}, forget}));
    EXPECT_FALSE(idle.sign_in);

    simkl.serve("/oauth/pin", pin_reply(R"("expires_in": 900, "interval": 5)"));
    ASSERT_EQ(action("connect", who), "");
    // The poller is still queued and has not run, so the card stays in this state for as long as
    // the test needs.
    auto waiting = card(who);
    EXPECT_EQ(waiting.status, "Waiting for you to enter the code on Simkl\u2026");
    EXPECT_EQ(waiting.actions, (std::vector<CardAction>{{"cancel", "Cancel", false}, forget}));
    EXPECT_EQ(waiting.sign_in, (DeviceSignIn{"https://simkl.example/pin", "AB12C"}));
    EXPECT_FALSE(waiting.waiting);
    // Another profile of the same account has a sign-in of its own.
    EXPECT_EQ(card(user_other_profile()).status, "Not connected");

    // The sign-in above is still pending, as its poller never ran and nobody cancelled it. A
    // stored token therefore outranks a waiting sign-in when the card picks its status.
    harness.credentials->put(token_entry(who), "tok");
    auto connected = card(who);
    EXPECT_EQ(connected.status, "Connected");
    EXPECT_EQ(connected.actions, (std::vector<CardAction>{{"disconnect", "Disconnect", false}, forget}));
    EXPECT_TRUE(connected.connected);

    // Without the client ID the form comes back; the token stays and still counts.
    ASSERT_EQ(action("forget-app", master()), "Simkl client ID removed.");
    auto forgotten = card(who);
    EXPECT_EQ(forgotten.status, "Not set up");
    EXPECT_EQ(forgotten.fields.size(), 1u);
    EXPECT_TRUE(forgotten.connected);
    EXPECT_EQ(harness.credentials->peek(token_entry(who)), "tok");

    // A store that cannot be read reads as nothing stored.
    harness.credentials->failing = true;
    // The client ID was already removed, so the status would be the same with a working store. The
    // change of connected from true to false is what shows that the failed read of the token
    // counts as no token.
    auto unreadable = card(who);
    EXPECT_EQ(unreadable.status, "Not set up");
    EXPECT_FALSE(unreadable.connected);
}

TEST_F(Connection, TokenEntriesAreOnePerAccountAndProfile) {
    // Without an account there is nothing to file a token under, so the result is nullopt rather
    // than a shared entry.
    EXPECT_EQ(simkl::simkl_token_entry(IdentityState::anonymous()), std::nullopt);
    // An identity without a profile gets the suffix "default", which keeps it apart from each
    // profile of the same account.
    EXPECT_EQ(simkl::simkl_token_entry(user()),
              "simkl-token:" + fmt_account_id(user_account()) + ":default");
    EXPECT_EQ(simkl::simkl_token_entry(user_profile()),
              "simkl-token:" + fmt_account_id(user_account()) + ":" + fmt_account_id(ProfileId{0x5, 0x6}));
    save_client_id();
    harness.credentials->put(token_entry(user()), "tok");
    EXPECT_TRUE(card(user()).connected);
    // A profile does not fall back to the token of its account: the one stored under "default"
    // leaves this card unconnected.
    EXPECT_FALSE(card(user_profile()).connected);
}

TEST_F(Connection, SavingTheClientId) {
    EXPECT_EQ(error_text(submit({})), "Enter the client ID.");
    EXPECT_EQ(error_text(submit({{"client_id", " \t "}})), "Enter the client ID.");
    // A form without the field is treated like one with a blank value. The error is Invalid and
    // not transient, since sending the same form again can't succeed.
    auto blank = submit({{"other", "x"}});
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().kind, ServiceErrorKind::Invalid);
    EXPECT_FALSE(blank.error().transient);
    EXPECT_EQ(harness.credentials->peek(kClientIdEntry), std::nullopt);

    // Unknown fields are skipped and the first client_id wins. Here "other" is ignored, "  abc123
    // " is trimmed to "abc123", and "second" is never stored.
    EXPECT_EQ(submit({{"other", "x"}, {"client_id", "  abc123 "}, {"client_id", "second"}}),
              "Simkl client ID saved. Now press Connect.");
    EXPECT_EQ(harness.credentials->peek(kClientIdEntry), "abc123");
    // Saving again overwrites the earlier ID; it needn't be removed first.
    EXPECT_EQ(submit({{"client_id", "def"}}), "Simkl client ID saved. Now press Connect.");
    EXPECT_EQ(harness.credentials->peek(kClientIdEntry), "def");
    EXPECT_TRUE(simkl.targets().empty()); // not checked with Simkl

    harness.credentials->failing = true;
    // A write that fails must reach the user as an error. Reporting success here would send them
    // on to Connect with no ID stored.
    auto refused = submit({{"client_id", "ghi"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), make_service_error(ServiceErrorKind::Failed, "The system credential store isn't available."));
}

// The client ID serves every account: only the master account (any of its scopes) or anyone
// with the settings unlocked may save or remove it.
TEST_F(Connection, OnlyTheMasterOrUnlockedSettingsChangeTheClientId) {
    save_client_id("shared");
    struct Case {
        IdentityState who;
        bool unlocked;
        bool allowed;
    };
    // The profile of the master account is allowed like the account itself, so the check looks at
    // the account and not at the profile. With the settings unlocked even an anonymous caller
    // passes, so identity no longer matters then.
    const std::vector<Case> cases{
        {master(), false, true},
        {IdentityState::profile(master_account(), ProfileId{0x9, 0x9}), false, true},
        {user(), false, false},
        {user_profile(), false, false},
        {IdentityState::anonymous(), false, false},
        {user_profile(), true, true},
        {IdentityState::anonymous(), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(identity_cache_text(c.who) + (c.unlocked ? " unlocked" : ""));
        // The flag lives in the accounts object shared by all rounds, so it is set for each case;
        // otherwise an unlocked case would leak into the next one.
        harness.accounts->unlocked = c.unlocked;
        auto saved = submit({{"client_id", "mine"}}, c.who);
        auto removed = action("forget-app", c.who);
        if (c.allowed) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(removed, "Simkl client ID removed.");
            EXPECT_EQ(harness.credentials->peek(kClientIdEntry), std::nullopt);
            // The allowed case has just removed the ID. It is put back so that the next case
            // starts from "shared", the value a refused case must find untouched.
            save_client_id("shared");
        } else {
            ASSERT_FALSE(saved);
            EXPECT_EQ(saved.error(), make_request_error(std::string(kRefused)));
            ASSERT_FALSE(removed);
            EXPECT_EQ(removed.error(), make_request_error(std::string(kRefused)));
            // Still "shared" means neither call got through: a save would have left "mine" and a
            // removal nothing.
            EXPECT_EQ(harness.credentials->peek(kClientIdEntry), "shared");
        }
    }
}

TEST_F(Connection, ActionsAnswerTheirTexts) {
    harness.credentials->put(token_entry(user()), "tok");
    // Cancel succeeds with no sign-in pending and even without an account, so pressing it late or
    // twice is no error.
    EXPECT_EQ(action("cancel", IdentityState::anonymous()), "Simkl sign-in cancelled.");
    EXPECT_EQ(action("cancel", user()), "Simkl sign-in cancelled.");
    EXPECT_EQ(error_text(action("disconnect", IdentityState::anonymous())), "Not signed in.");
    EXPECT_EQ(action("disconnect", user_profile()), "Simkl disconnected."); // nothing stored there
    EXPECT_EQ(action("disconnect", user()), "Simkl disconnected.");
    EXPECT_EQ(harness.credentials->peek(token_entry(user())), std::nullopt);
    // Action IDs are matched with their case: "Connect" is the button's label, while the ID is
    // "connect".
    auto unknown = action("Connect", user());
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), make_request_error("Unknown action."));
    // No client ID is stored at this point, so both complaints would apply. The anonymous caller
    // hears about signing in, which shows that identity is checked before the client ID.
    EXPECT_EQ(error_text(action("connect", IdentityState::anonymous())), "Sign in to Nortavine first.");
    EXPECT_EQ(error_text(action("connect", user())), "Save your Simkl client ID first.");
    EXPECT_TRUE(simkl.targets().empty());

    harness.credentials->put(token_entry(user()), "tok");
    // Set only after the token is stored, so that it is the disconnect that fails. It must not
    // claim success while the token may still be in the store.
    harness.credentials->failing = true;
    auto failed = action("disconnect", user());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ServiceErrorKind::Failed);
    EXPECT_EQ(failed.error().message, "The system credential store isn't available.");
}

TEST_F(Connection, ConnectAsksSimklForAPin) {
    // The space and the slash show where the ID is encoded: "id%20with%2Fspace" in the query, but
    // unchanged in the header.
    save_client_id("id with/space");
    simkl.serve("/oauth/pin", pin_reply(R"("expires_in": 900, "interval": 5)"));
    ASSERT_EQ(action("connect", user()), "");
    const auto seen = simkl.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/oauth/pin?client_id=id%20with%2Fspace&redirect=urn:ietf:wg:oauth:2.0:oob");
    EXPECT_EQ(seen[0].header("simkl-api-key"), "id with/space");
    EXPECT_EQ(seen[0].header("Authorization"), "");
    EXPECT_EQ(harness.spawned(), 1u); // the poller, not run yet
}

TEST_F(Connection, ConnectFailures) {
    LogCapture log;
    // A distinctive ID, so that the searches below would find it if it slipped into an error
    // message or a log line.
    save_client_id("client-secret-ish");
    struct Case {
        std::string reply;
        int status;
        ServiceError expected;
    };
    // A 200 reply that is JSON but lacks a usable code and address is blamed on the client ID; the
    // second case has a number as its code. Error statuses keep their own meaning: 500 is
    // transient and worth another try, 404 is not. A body that isn't JSON is Invalid.
    const std::vector<Case> cases{
        {R"({"user_code": "AB12C"})", 200, make_request_error("Simkl didn't accept the client ID.")},
        {R"({"user_code": 5, "verification_url": "https://x"})", 200,
         make_request_error("Simkl didn't accept the client ID.")},
        {R"([1, 2])", 200, make_request_error("Simkl didn't accept the client ID.")},
        {R"({"error": "bad"})", 500, ServiceError{"the server answered with error 500", true, ServiceErrorKind::Unavailable}},
        {R"({})", 404, ServiceError{"the server answered with error 404", false, ServiceErrorKind::NotFound}},
        {"not json", 200, ServiceError{"", false, ServiceErrorKind::Invalid}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        simkl.serve("/oauth/pin", c.reply, c.status);
        auto answer = action("connect", user());
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().kind, c.expected.kind);
        EXPECT_EQ(answer.error().transient, c.expected.transient);
        // A case with no expected message checks only the kind and the transient flag, leaving the
        // wording open.
        if (!c.expected.message.empty()) {
            EXPECT_EQ(answer.error().message, c.expected.message);
        }
        EXPECT_THAT(answer.error().message, Not(HasSubstr("127.0.0.1")));
        EXPECT_THAT(answer.error().message, Not(HasSubstr("client-secret-ish")));
        EXPECT_FALSE(card(user()).sign_in);
    }
    // None of the failed attempts may leave a poller behind, as there is no code for it to ask
    // about.
    EXPECT_EQ(harness.spawned(), 0u);
    for (const auto& line : log.lines()) {
        EXPECT_THAT(line, Not(HasSubstr("127.0.0.1")));
        EXPECT_THAT(line, Not(HasSubstr("client-secret-ish")));
    }
}

// The poller's pace and life span follow the PIN reply: interval at least 2 s (5 s when it is
// not a whole number of 0 or more), expiry 900 s when missing.
TEST_F(Connection, PollerPaceFollowsThePinReply) {
    save_client_id();
    struct Case {
        std::string reply;
        std::chrono::milliseconds pause;
        int polls;
    };
    // The pause is slept before each poll, and waking at or after the deadline ends the sign-in
    // without a poll. With interval 3 and expiry 10 it wakes at 3, 6 and 9 s to poll and stops at
    // 12 s: 3 polls. With 5 and 20 it polls at 5, 10 and 15 s, and 20 s is already too late. With
    // 60 and 900 the last poll is at 840 s, the 14th.
    const std::vector<Case> cases{
        {R"("interval": 1, "expires_in": 10)", 2s, 4},
        {R"("interval": 0, "expires_in": 10)", 2s, 4},
        {R"("interval": 3, "expires_in": 10)", 3s, 3},
        {R"("expires_in": 20)", 5s, 3},
        {R"("interval": -3, "expires_in": 20)", 5s, 3},
        {R"("interval": 2.5, "expires_in": 20)", 5s, 3},
        {R"("interval": "7", "expires_in": 20)", 5s, 3},
        {R"("interval": 60)", 60s, 14}, // expires after 900 s
        {R"("interval": 60, "expires_in": -1)", 60s, 14},
        {R"("interval": 60, "expires_in": 900.0)", 60s, 14},
    };
    simkl.serve("/oauth/pin/AB12C", R"({"result": "KO", "message": "Authorization pending"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        simkl.serve("/oauth/pin", pin_reply(c.reply));
        simkl.clear_log();
        // The clock keeps the pauses of all earlier cases, so this case's own start at this index.
        const auto before = harness.clock.sleeps().size();
        ASSERT_EQ(action("connect", user()), "");
        ASSERT_TRUE(card(user()).sign_in);
        harness.run_spawned();
        EXPECT_EQ(simkl.hits("/oauth/pin/AB12C"), c.polls);
        const auto pauses = harness.clock.sleeps();
        // One pause more than polls: the last one runs into the deadline and no request follows
        // it.
        ASSERT_EQ(pauses.size() - before, static_cast<std::size_t>(c.polls + 1));
        for (auto i = before; i < pauses.size(); ++i) EXPECT_EQ(pauses[i], c.pause);
        // The sign-in ended at its deadline: no code on the card, nothing stored.
        EXPECT_FALSE(card(user()).sign_in);
        EXPECT_EQ(harness.credentials->peek(token_entry(user())), std::nullopt);
    }
}

TEST_F(Connection, PollerEndings) {
    save_client_id("client-1");
    simkl.serve("/oauth/pin", pin_reply(R"("expires_in": 900, "interval": 5)"));
    const std::string entry = token_entry(user_profile());

    // Pending twice, then the token: stored exactly as Simkl gave it.
    simkl.serve_in_turn("/oauth/pin/AB12C", {R"({"result": "KO"})", R"({"message": "pending"})",
                                             R"({"result": "OK", "access_token": "tok-xyz"})"});
    ASSERT_EQ(action("connect", user_profile()), "");
    harness.run_spawned();
    EXPECT_EQ(harness.credentials->peek(entry), "tok-xyz");
    EXPECT_EQ(simkl.hits("/oauth/pin/AB12C"), 3);
    const SeenRequest poll = simkl.requests().back();
    // The poll carries the client ID both in its query and in its header, but no bearer token,
    // since there is none until this call succeeds.
    EXPECT_EQ(poll.target, "/oauth/pin/AB12C?client_id=client-1");
    EXPECT_EQ(poll.header("simkl-api-key"), "client-1");
    EXPECT_EQ(poll.header("Authorization"), "");
    auto done = card(user_profile());
    EXPECT_EQ(done.status, "Connected");
    EXPECT_FALSE(done.sign_in);

    // "OK" without a token ends the sign-in without storing anything.
    ASSERT_EQ(action("disconnect", user_profile()), "Simkl disconnected.");
    simkl.serve("/oauth/pin/AB12C", R"({"result": "OK"})");
    simkl.clear_log();
    ASSERT_EQ(action("connect", user_profile()), "");
    harness.run_spawned();
    EXPECT_EQ(simkl.hits("/oauth/pin/AB12C"), 1);
    EXPECT_EQ(harness.credentials->peek(entry), std::nullopt);
    EXPECT_EQ(card(user_profile()).status, "Not connected");

    // An error status ends it at once.
    simkl.serve("/oauth/pin/AB12C", R"({"error": "expired"})", 400);
    simkl.clear_log();
    ASSERT_EQ(action("connect", user_profile()), "");
    harness.run_spawned();
    // One hit only: unlike a pending reply with status 200, an error status is not tried again.
    EXPECT_EQ(simkl.hits("/oauth/pin/AB12C"), 1);
    EXPECT_FALSE(card(user_profile()).sign_in);

    // Cancelled before its first wake-up: it never polls.
    simkl.serve("/oauth/pin/AB12C", R"({"result": "OK", "access_token": "late"})");
    simkl.clear_log();
    ASSERT_EQ(action("connect", user_profile()), "");
    ASSERT_EQ(action("cancel", user_profile()), "Simkl sign-in cancelled.");
    EXPECT_FALSE(card(user_profile()).sign_in);
    harness.run_spawned();
    EXPECT_EQ(simkl.hits("/oauth/pin/AB12C"), 0);
    EXPECT_EQ(harness.credentials->peek(entry), std::nullopt);
}

// Connect pressed again while a sign-in waits: the newer code stays on the card, the old poller
// stops without polling its code and leaves the newer sign-in to its own poller.
TEST_F(Connection, ASecondConnectReplacesTheWaitingSignIn) {
    save_client_id();
    simkl.serve_in_turn("/oauth/pin",
                        {R"({"user_code": "OLD11", "verification_url": "https://v", "interval": 5})",
                         R"({"user_code": "NEW22", "verification_url": "https://v", "interval": 5})"});
    // The old code is served a token on purpose: if the replaced poller did ask, "old-token" could
    // end up in the store.
    simkl.serve("/oauth/pin/OLD11", R"({"result": "OK", "access_token": "old-token"})");
    simkl.serve_in_turn("/oauth/pin/NEW22", {R"({"result": "KO"})", R"({"result": "OK", "access_token": "new-token"})"});
    ASSERT_EQ(action("connect", user()), "");
    ASSERT_EQ(action("connect", user()), "");
    ASSERT_TRUE(card(user()).sign_in);
    EXPECT_EQ(card(user()).sign_in->code, "NEW22");
    // Both pollers are queued, and the older one runs first. It has to notice that its sign-in was
    // replaced and end without clearing the newer one, or the second poller would have nothing
    // left to finish.
    harness.run_spawned();
    EXPECT_EQ(simkl.hits("/oauth/pin/OLD11"), 0);
    EXPECT_EQ(simkl.hits("/oauth/pin/NEW22"), 2);
    EXPECT_EQ(harness.credentials->peek(token_entry(user())), "new-token");
    EXPECT_FALSE(card(user()).sign_in);
}

// The poll that carries the token answers after a cancel, or after Connect was pressed again:
// nothing is stored, and a newer sign-in stays on the card for its own poller.
TEST_F(Connection, ACancelOrANewerConnectWhileTheLastPollIsOnItsWayStoresNothing) {
    save_client_id();
    const std::string entry = token_entry(user());
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "connect again");
        simkl.serve_in_turn("/oauth/pin",
                            {R"({"user_code": "OLD11", "verification_url": "https://v", "interval": 5})",
                             R"({"user_code": "NEW22", "verification_url": "https://v", "interval": 5})"});
        simkl.serve("/oauth/pin/OLD11", R"({"result": "OK", "access_token": "old-token"})");
        simkl.serve("/oauth/pin/NEW22", R"({"result": "OK", "access_token": "new-token"})");
        // Holds back the reply to this poll, so that the cancel or the second Connect falls
        // between the request and its answer.
        simkl.hold("/oauth/pin/OLD11");
        ASSERT_EQ(action("connect", user()), "");
        // Needs a thread of its own, because run_next blocks until the held reply arrives. It
        // takes just the first queued poller, so one queued by a second Connect waits for
        // run_spawned further down.
        std::thread poller([this] { harness.run_next(); });
        const bool polled = simkl.wait_for("/oauth/pin/OLD11");
        const auto answer = action(cancel ? "cancel" : "connect", user());
        // Has to come before the join: the poller can't finish while its reply is held, and the
        // join would wait on it.
        simkl.release();
        poller.join();
        // Checked only after the join. A failed ASSERT returns from the test, and destroying a
        // thread that is still joinable ends the whole program.
        ASSERT_TRUE(polled);
        EXPECT_EQ(answer, cancel ? "Simkl sign-in cancelled." : "");

        EXPECT_EQ(harness.credentials->peek(entry), std::nullopt);
        auto after = card(user());
        EXPECT_FALSE(after.connected);
        if (cancel) {
            EXPECT_EQ(after.status, "Not connected");
            EXPECT_FALSE(after.sign_in);
        } else {
            ASSERT_TRUE(after.sign_in);
            EXPECT_EQ(after.sign_in->code, "NEW22");
            // The newer sign-in's poller then stores its own token.
            harness.run_spawned();
            EXPECT_EQ(harness.credentials->peek(entry), "new-token");
        }
        // Clears the token that the connect-again round stores; in the cancel round nothing is
        // stored and the answer is the same. Each round so begins without a token.
        ASSERT_EQ(action("disconnect", user()), "Simkl disconnected.");
    }
}

// An expiry beyond what the clock can hold keeps the sign-in open until it is cancelled.
TEST_F(Connection, HugeExpiryDoesNotOverflow) {
    save_client_id();
    // Both values are the largest unsigned 64-bit number, which a signed count of seconds can't
    // hold. Adding it to the current time unchecked would wrap round and could expire the sign-in
    // at once.
    simkl.serve("/oauth/pin",
                R"({"user_code": "AB12C", "verification_url": "https://v", "expires_in": 18446744073709551615,
                    "interval": 18446744073709551615})");
    ASSERT_EQ(action("connect", user()), "");
    EXPECT_TRUE(card(user()).sign_in);
    // Cancelled before the poller runs, so it wakes from its first pause, finds the sign-in gone
    // and ends.
    ASSERT_EQ(action("cancel", user()), "Simkl sign-in cancelled.");
    harness.run_spawned();
    ASSERT_FALSE(harness.clock.sleeps().empty());
    // The oversized interval is cut to one day, 86400 s, rather than passed to the clock as it
    // came.
    EXPECT_EQ(harness.clock.sleeps().back(), 86400s);
}

TEST(SimklAddresses, NormalisedAndChosen) {
    ::unsetenv("NORTAVINE_SIMKL_API");
    ::unsetenv("NORTAVINE_POSTER_IMAGES");
    auto defaults = simkl::endpoints_from(std::nullopt, std::string());
    EXPECT_EQ(defaults.api_base, "https://api.simkl.com");
    EXPECT_EQ(defaults.poster_base, "https://images.metahub.space");
    ::setenv("NORTAVINE_SIMKL_API", "simkl.local/", 1);
    ::setenv("NORTAVINE_POSTER_IMAGES", "", 1);
    auto from_env = simkl::endpoints_from(std::nullopt, std::nullopt);
    EXPECT_EQ(from_env.api_base, "https://simkl.local");
    EXPECT_EQ(from_env.poster_base, "https://images.metahub.space");
    auto given = simkl::endpoints_from(std::string("http://127.0.0.1:9"), std::string("posters.local"));
    EXPECT_EQ(given.api_base, "http://127.0.0.1:9");
    EXPECT_EQ(given.poster_base, "https://posters.local");
    ::unsetenv("NORTAVINE_SIMKL_API");
    ::unsetenv("NORTAVINE_POSTER_IMAGES");
}
