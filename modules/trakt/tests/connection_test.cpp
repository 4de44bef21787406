// The Trakt card: its states, the app keys and who may change them, the device-code sign-in
// and its poller, the watched-history import, disconnecting, and the module in a running host.
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::trakt;
using namespace nortavine::trakt_testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Keeps the order of the card's actions, so comparing the result with a vector checks which
// actions are offered and also their sequence.
std::vector<std::string> action_ids(const ConnectionCard& card) {
    std::vector<std::string> ids;
    for (const auto& action : card.actions) ids.push_back(action.id);
    return ids;
}

// The reply leaves out expires_in and interval, so a sign-in started from it runs on the module's
// defaults. Tests that need other timing serve their own reply.
constexpr const char* kDeviceCode = R"({"device_code":"dev-1","user_code":"ABCD1234",
    "verification_url":"https://trakt.example/activate"})";
// The name access-9 differs from the access-1 that the harness's saved tokens carry, so a test can
// tell a fresh sign-in from a seeded link by the access token alone.
constexpr const char* kTokenReply = R"({"access_token":"access-9","refresh_token":"refresh-9","expires_in":86400})";

// GoogleTest builds a new fixture for each test, so stored keys, tokens and request counts start
// afresh there. Rounds of a loop inside one test share them, which is why those loops reset state
// or compare against an earlier count.
class Card : public ::testing::Test {
protected:
    // A gtest ASSERT can't be used in a function that returns a value, so a failed answer is
    // recorded by EXPECT and an empty card is returned. The caller's checks then fail instead of
    // dereferencing a missing result.
    ConnectionCard card(IdentityState who) {
        auto answer = harness.card(std::move(who));
        EXPECT_TRUE(answer);
        return answer ? *answer : ConnectionCard{};
    }
    // Returns the result unopened, so a test can compare it either with the success text or with
    // std::unexpected and the exact error.
    ServiceResult<std::string> submit(IdentityState who, FieldValues values) {
        return harness.run(harness.connection()->submit(std::move(who), std::move(values)));
    }
    ServiceResult<std::string> action(IdentityState who, std::string id) { return harness.action(who, std::move(id)); }
    // Connects `who`: a device code, then the token reply at the first poll.
    void connect(IdentityState who) {
        // The replies are in place before the action runs, because the poller starts on its own
        // after it and could ask at once.
        trakt.serve("POST /oauth/device/code", kDeviceCode);
        trakt.serve("POST /oauth/device/token", kTokenReply);
        trakt.serve("GET /users/settings", R"({"user":{"username":"alice"}})");
        // A started sign-in answers with an empty string, unlike cancel, import or disconnect,
        // which answer with a message.
        ASSERT_EQ(action(who, "connect"), std::string());
        // The pending entry goes away on a refused or expired code too, so its absence shows that
        // the poller ended, not that it succeeded. An ASSERT here leaves just this helper, so the
        // calling test goes on and has to check the connected state itself.
        ASSERT_TRUE(eventually([&] { return !harness.service()->pending_sign_ins().get(*trakt_token_entry(who)); }));
    }

    // Must stay above the harness, which is built with a reference to it. Members are constructed
    // in this order and destroyed in reverse, so the fake server outlives the harness that uses
    // it.
    FakeTrakt trakt;
    Harness harness{trakt};
};

TEST(TraktModule, ProvidesItsThreeCapabilitiesAndResolvesTheTraktKind) {
    FakeTrakt trakt;
    Harness harness(trakt);
    for (std::string_view key : {"CatalogSourceTrakt@1", "CollectionResolverTrakt@1", "ConnectionTrakt@1"})
        EXPECT_TRUE(harness.provides(key)) << key;
    EXPECT_EQ(harness.resolver()->kind(), "trakt");
    // Bringing the module up has no side effects: it sends nothing to Trakt and writes nothing to
    // the credential store.
    EXPECT_TRUE(trakt.requests().empty());
    EXPECT_TRUE(harness.credentials->list("").value().empty());
}

TEST_F(Card, ShowsEachStateWithItsActions) {
    auto unset = card(master());
    EXPECT_EQ(unset.title, "Trakt");
    EXPECT_THAT(unset.description, HasSubstr("trakt.tv/oauth/applications (redirect URI: urn:ietf:wg:oauth:2.0:oob)"));
    EXPECT_EQ(unset.status, "Not set up");
    EXPECT_EQ(unset.fields, (std::vector<CardField>{{"client_id", "Client ID", "", "From your Trakt app", false},
                                                    {"client_secret", "Client secret", "", "From your Trakt app", true}}));
    EXPECT_TRUE(unset.actions.empty());

    harness.save_keys();
    // Once the app keys exist, the two key fields disappear and forget-app is offered. An
    // anonymous viewer gets no connect, since a link belongs to an identity.
    auto anonymous = card(IdentityState::anonymous());
    EXPECT_EQ(anonymous.status, "Sign in to Nortavine to connect Trakt.");
    EXPECT_EQ(action_ids(anonymous), (std::vector<std::string>{"forget-app"}));
    EXPECT_TRUE(anonymous.fields.empty());

    auto signed_in = card(master());
    EXPECT_EQ(signed_in.status, "Not connected");
    EXPECT_EQ(action_ids(signed_in), (std::vector<std::string>{"connect", "forget-app"}));
    EXPECT_TRUE(signed_in.actions[0].main);
    EXPECT_FALSE(signed_in.connected);

    // With 20 hours left the tokens are used as they stand. The refresh tests save tokens with 1
    // hour left instead, which is due for renewal.
    harness.save_tokens(master(), tokens_expiring_in(20h));
    auto connected = card(master());
    EXPECT_EQ(connected.status, "Connected as alice");
    EXPECT_EQ(action_ids(connected), (std::vector<std::string>{"import", "disconnect", "forget-app"}));
    EXPECT_TRUE(connected.connected);
    EXPECT_FALSE(connected.waiting);
    // Each profile connects separately.
    EXPECT_EQ(card(master_profile()).status, "Not connected");
    // The last argument is the user name. Left empty, the status falls back to a plain "Connected"
    // without "as".
    harness.save_tokens(master_profile(), tokens_expiring_in(20h, 86'400, "a", ""));
    EXPECT_EQ(card(master_profile()).status, "Connected");
}

TEST_F(Card, AppKeysAreTrimmedAndBothRequired) {
    struct Case {
        FieldValues values;
        bool saved;
    };
    // Each value is trimmed before it is checked, so a secret of nothing but blanks counts as
    // missing, and so does a field that isn't sent.
    const Case cases[] = {
        {{{"client_id", "  id-7 "}, {"client_secret", "\tsecret-7\n"}}, true},
        {{{"client_id", "id-7"}, {"client_secret", "   "}}, false},
        // Keys pasted from a web page may carry no-break or wide spaces.
        {{{"client_id", "\u00a0id-7\u2003"}, {"client_secret", "\u3000secret-7\u00a0"}}, true},
        {{{"client_id", "id-7"}, {"client_secret", "\u00a0\u202f"}}, false},
        {{{"client_secret", "secret-7"}}, false},
        {{}, false},
    };
    // Keys saved by an earlier case would still be there for the next one. Without the removal,
    // the second case would find id-7 and secret-7 from the first and fail its check for an empty
    // entry.
    for (const auto& c : cases) {
        (void)harness.credentials->remove("trakt-client");
        auto answer = submit(master(), c.values);
        if (c.saved) {
            EXPECT_EQ(answer, std::string("Trakt app saved. Now press Connect."));
            // Both keys live in one store entry and are written together in trimmed form: "  id-7
            // " and "\tsecret-7\n" end up as id-7 and secret-7.
            EXPECT_EQ(harness.credentials->peek("trakt-client"), client_text(Client{"id-7", "secret-7"}));
        } else {
            // A refused submit writes nothing, not even the half that was valid.
            EXPECT_EQ(answer, std::unexpected(make_request_error("Enter both the client ID and the client secret.")));
            EXPECT_EQ(harness.credentials->peek("trakt-client"), std::nullopt);
        }
    }
}

TEST_F(Card, OnlyTheMasterOrUnlockedSettingsChangeTheSharedAppKeys) {
    const FieldValues keys{{"client_id", "id-7"}, {"client_secret", "secret-7"}};
    const auto refused = std::unexpected(make_request_error(
        "Only the master account can change the app keys. Unlock the settings to change them."));
    EXPECT_EQ(submit(user(), keys), refused);
    EXPECT_EQ(submit(IdentityState::anonymous(), keys), refused);
    EXPECT_EQ(harness.credentials->peek("trakt-client"), std::nullopt);

    // A profile of the master account counts as the master here, while an ordinary user is still
    // refused, for saving and for forgetting alike.
    EXPECT_TRUE(submit(master_profile(), keys));
    EXPECT_EQ(action(user(), "forget-app"), refused);
    EXPECT_TRUE(harness.credentials->peek("trakt-client"));

    // Unlocking the settings lifts the refusal for the same user who was turned away above,
    // without a change of identity.
    harness.accounts->unlocked = true;
    EXPECT_TRUE(submit(user(), keys));
    // The user gets a link before the keys are removed, so the checks below can show that
    // forget-app leaves the tokens alone.
    harness.save_tokens(user(), tokens_expiring_in(20h));
    EXPECT_EQ(action(user(), "forget-app"), std::string("Trakt app keys removed."));
    EXPECT_EQ(harness.credentials->peek("trakt-client"), std::nullopt);
    // The link stays: the same keys saved again show it connected without a new sign-in.
    EXPECT_TRUE(harness.stored_tokens(user()));
    // The missing app keys take precedence over the stored tokens: a scope that still holds a link
    // reads as not set up until the keys return.
    EXPECT_EQ(card(user()).status, "Not set up");
    EXPECT_TRUE(submit(user(), keys));
    EXPECT_TRUE(card(user()).connected);
}

TEST_F(Card, CredentialStoreFailuresAreReportedWithoutTheStoreText) {
    LogCapture log;
    // The store stays in this state to the end of the test, so the card at the bottom is also read
    // while the store is failing.
    harness.credentials->failing = true;
    auto saved = submit(master(), {{"client_id", "a"}, {"client_secret", "b"}});
    EXPECT_EQ(saved, std::unexpected(make_service_error(ServiceErrorKind::Failed,
                                                        "The system credential store isn't available.")));
    auto removed = action(master(), "forget-app");
    EXPECT_EQ(removed, std::unexpected(make_service_error(ServiceErrorKind::Failed,
                                                          "The system credential store isn't available.")));
    // The store's own reason goes to the log, once per failed write or delete.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"[credentials] the keyring is locked",
                                                     "[credentials] the keyring is locked"}));
    // Reads never fail: the card reads as not set up.
    EXPECT_EQ(card(master()).status, "Not set up");
}

TEST_F(Card, DeviceSignInPollsUntilApprovedAndStoresTheTokens) {
    harness.save_keys();
    trakt.serve("POST /oauth/device/code", kDeviceCode); // no expires_in, no interval: 600 s, every 5 s
    // Covers the replies that keep the poller going: 400 means not approved yet and leaves the
    // interval as it is, 429 asks for slower polling and adds a second.
    trakt.script("POST /oauth/device/token", {Reply{400, "{}"}, Reply{429, "{}"}, Reply{429, "{}"}, Reply{400, "{}"},
                                              Reply{200, kTokenReply}});
    trakt.serve("GET /users/settings", R"({"user":{"username":"alice"}})");
    // Set before connect, so the first poll hangs until the release. Otherwise the poller could
    // run through its five replies before the test had read the waiting card.
    trakt.hold("POST /oauth/device/token");

    EXPECT_EQ(action(master(), "connect"), std::string());
    auto waiting = card(master());
    EXPECT_EQ(waiting.status, "Waiting for you to approve this device on Trakt\u2026");
    EXPECT_EQ(waiting.sign_in, (DeviceSignIn{"https://trakt.example/activate", "ABCD1234"}));
    EXPECT_EQ(action_ids(waiting), (std::vector<std::string>{"cancel", "forget-app"}));
    trakt.release();

    const std::string entry = *trakt_token_entry(master());
    ASSERT_TRUE(eventually([&] { return !harness.service()->pending_sign_ins().get(entry); }));
    // The poller sleeps before each poll: 5 s then 400, 5 s then 429, 6 s then 429, 7 s then 400,
    // 7 s then 200. The slower pace is kept after the later 400, and no sleep follows the success.
    EXPECT_EQ(harness.clock->sleeps(), (std::vector<std::chrono::milliseconds>{5s, 5s, 6s, 7s, 7s}));
    auto stored = harness.stored_tokens(master());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->access, "access-9");
    EXPECT_EQ(stored->username, "alice");
    // The lifetime is the reply's expires_in in seconds, kept beside the tokens.
    EXPECT_EQ(stored->lifetime, 86'400);
    EXPECT_EQ(card(master()).status, "Connected as alice");

    const auto code = trakt.requests("POST /oauth/device/code");
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(canonical_json(code[0].body), canonical_json(R"({"client_id":"client-1"})"));
    // No token exists at this step, so the request names the app by its client ID and carries no
    // Authorization header. The client secret is first sent with the polls.
    EXPECT_EQ(code[0].header("Authorization"), "");
    const auto polls = trakt.requests("POST /oauth/device/token");
    ASSERT_EQ(polls.size(), 5u);
    EXPECT_EQ(canonical_json(polls[0].body), canonical_json(R"({"code":"dev-1","client_id":"client-1","client_secret":"secret-1"})"));
    // The user name isn't part of the token reply. It is fetched afterwards with the new access
    // token.
    EXPECT_EQ(trakt.requests("GET /users/settings").at(0).header("Authorization"), "Bearer access-9");
}

TEST_F(Card, SignInEndsOnADeniedCodeOnExpiryAndOnCancel) {
    harness.save_keys();
    const std::string entry = *trakt_token_entry(master());
    // Any status but 400 and 429 ends the poller; the card is not connected again.
    for (int status : {404, 409, 410, 418}) {
        trakt.serve("POST /oauth/device/code", kDeviceCode);
        trakt.serve("POST /oauth/device/token", "{}", status);
        // The count runs on across the rounds of this loop, so each round is measured against its
        // own starting value.
        const int before = trakt.hits("POST /oauth/device/token");
        ASSERT_EQ(action(master(), "connect"), std::string());
        ASSERT_TRUE(eventually([&] { return !harness.service()->pending_sign_ins().get(entry); })) << status;
        // Exactly one more poll: the status ended the sign-in at once, with no retry.
        EXPECT_EQ(trakt.hits("POST /oauth/device/token"), before + 1) << status;
        EXPECT_EQ(card(master()).status, "Not connected") << status;
    }

    // A 10 s code polled every 5 s: polls at 5 s and 10 s, ends at the tick after the deadline.
    trakt.serve("POST /oauth/device/code", R"({"device_code":"d","user_code":"u","verification_url":"v",
        "expires_in":10,"interval":5})");
    trakt.serve("POST /oauth/device/token", "{}", 400);
    const int before = trakt.hits("POST /oauth/device/token");
    ASSERT_EQ(action(master(), "connect"), std::string());
    ASSERT_TRUE(eventually([&] { return !harness.service()->pending_sign_ins().get(entry); }));
    // The poll at 10 s still goes out although the code lasts exactly 10 s, so the deadline itself
    // counts as in time. The tick at 15 s finds the code expired and sends nothing.
    EXPECT_EQ(trakt.hits("POST /oauth/device/token"), before + 2);
    EXPECT_FALSE(harness.stored_tokens(master()));

    // Cancel: the poller stops at its next tick without a request.
    trakt.serve("POST /oauth/device/code", R"({"device_code":"d","user_code":"u","verification_url":"v","interval":0})");
    trakt.hold("POST /oauth/device/token");
    const auto slept = harness.clock->sleeps().size();
    ASSERT_EQ(action(master(), "connect"), std::string());
    // The expired sign-in above used two polls after the count was taken, so the first poll of
    // this one is number before + 3.
    ASSERT_TRUE(trakt.wait_for("POST /oauth/device/token", before + 3));
    // Cancel answers while a poll is still held at the server, so it doesn't wait for the poller,
    // and the card changes straight away.
    EXPECT_EQ(action(master(), "cancel"), std::string("Trakt sign-in cancelled."));
    EXPECT_EQ(card(master()).status, "Not connected");
    trakt.release();
    // An interval of 0 polls every second; after the cancel the next tick asks nothing more.
    ASSERT_TRUE(eventually([&] { return harness.clock->sleeps().size() == slept + 2; }));
    EXPECT_EQ(harness.clock->sleeps().back(), 1s);
    // This wait is expected to time out, so it costs 300 ms in a passing run. A shorter one could
    // miss a late poll.
    EXPECT_FALSE(trakt.wait_for("POST /oauth/device/token", before + 4, 300ms));
    // Cancelling without an identity or a pending sign-in is no error and gives the same answer.
    EXPECT_EQ(action(IdentityState::anonymous(), "cancel"), std::string("Trakt sign-in cancelled."));
}

TEST_F(Card, AnEndingSignInLeavesANewerOneOfTheScopeWaiting) {
    harness.save_keys();
    const std::string entry = *trakt_token_entry(master());
    trakt.serve("POST /oauth/device/code", kDeviceCode);
    trakt.serve("POST /oauth/device/token", "{}", 410);
    trakt.hold("POST /oauth/device/token");
    ASSERT_EQ(action(master(), "connect"), std::string());
    ASSERT_TRUE(trakt.wait_for("POST /oauth/device/token", 1));
    // Connect pressed again meanwhile: the scope now waits for the newer code.
    const PendingSignIn newer{"https://trakt.example/activate", "NEWER", harness.clock->now() + 600s};
    harness.service()->pending_sign_ins().put(entry, newer);
    trakt.release();
    // The first sign-in ends on its refused code without touching the newer one.
    EXPECT_FALSE(eventually([&] { return !harness.service()->pending_sign_ins().get(entry); }, 500ms));
    EXPECT_EQ(harness.service()->pending_sign_ins().get(entry), newer);
    EXPECT_EQ(card(master()).sign_in, (DeviceSignIn{"https://trakt.example/activate", "NEWER"}));
}

// The poll that carries the tokens answers after a cancel, or after Connect was pressed again:
// nothing is stored, the card does not read connected, and Trakt is told to forget the tokens.
TEST_F(Card, ACancelOrANewerSignInWhileTheLastPollIsOnItsWayStoresNothing) {
    harness.save_keys();
    const std::string entry = *trakt_token_entry(master());
    const PendingSignIn newer{"https://trakt.example/activate", "NEWER", harness.clock->now() + 600s};
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "connect again");
        // Empties the request record, so the counts and the revoked list below belong to this
        // round alone.
        trakt.clear_log();
        trakt.serve("POST /oauth/device/code", kDeviceCode);
        trakt.serve("POST /oauth/device/token", kTokenReply);
        trakt.serve("GET /users/settings", R"({"user":{"username":"alice"}})");
        trakt.serve("POST /oauth/revoke", "", 200);
        trakt.hold("POST /oauth/device/token");
        ASSERT_EQ(action(master(), "connect"), std::string());
        // Kept in a variable and asserted after the release, so that a failure doesn't leave the
        // test with the poll still held.
        const bool polled = trakt.wait_for("POST /oauth/device/token", 1);
        if (cancel) EXPECT_EQ(action(master(), "cancel"), std::string("Trakt sign-in cancelled."));
        else harness.service()->pending_sign_ins().put(entry, newer);
        trakt.release();
        ASSERT_TRUE(polled);

        // The poller has ended once it gave the tokens back.
        EXPECT_TRUE(trakt.wait_for("POST /oauth/revoke", 1));
        std::vector<std::string> revoked;
        for (const auto& seen : trakt.requests("POST /oauth/revoke")) revoked.push_back(json_at(seen.body, "/token"));
        EXPECT_EQ(revoked, (std::vector<std::string>{R"("access-9")"}));
        EXPECT_FALSE(harness.stored_tokens(master()));
        // The check that the sign-in is still the current one comes before the name lookup, so a
        // superseded sign-in doesn't use its tokens for that.
        EXPECT_EQ(trakt.hits("GET /users/settings"), 0);
        auto after = card(master());
        EXPECT_FALSE(after.connected);
        if (cancel) {
            EXPECT_EQ(after.status, "Not connected");
        } else {
            // The newer sign-in still waits for its own code.
            EXPECT_EQ(after.status, "Waiting for you to approve this device on Trakt\u2026");
            EXPECT_EQ(after.sign_in, (DeviceSignIn{"https://trakt.example/activate", "NEWER"}));
            EXPECT_EQ(harness.service()->pending_sign_ins().get(entry), newer);
            harness.service()->pending_sign_ins().remove(entry);
        }
    }
}

// A token refresh that answers after a disconnect, or after a newer sign-in stored its tokens,
// keeps nothing: the disconnect or the newer link stands, and the refreshed tokens are revoked.
TEST_F(Card, ARefreshThatAnswersLateNeverUndoesADisconnectOrANewerSignIn) {
    harness.save_keys();
    const Client client{"client-1", "secret-1"};
    for (const bool disconnect : {true, false}) {
        SCOPED_TRACE(disconnect ? "disconnect" : "new sign-in");
        trakt.clear_log();
        // Saved again in each round, because the first round ends with the scope disconnected.
        harness.save_tokens(master(), tokens_expiring_in(1h)); // due for a refresh
        trakt.serve("POST /oauth/token", R"({"access_token":"access-2","refresh_token":"refresh-2","expires_in":86400})");
        trakt.serve("POST /oauth/revoke", "", 200);
        trakt.serve("POST /oauth/device/code", kDeviceCode);
        trakt.serve("POST /oauth/device/token", kTokenReply);
        trakt.serve("GET /users/settings", R"({"user":{"username":"bob"}})");
        trakt.hold("POST /oauth/token");
        // Started without waiting for the result: the refresh has to hang at the held request
        // while the scope changes underneath it.
        auto refreshing = harness.start(harness.service()->current_tokens(master(), client));
        const bool asked = trakt.wait_for("POST /oauth/token", 1);
        // Neither waits for the refresh.
        bool changed = false;
        if (disconnect) {
            changed = action(master(), "disconnect") == std::string("Trakt disconnected.");
        } else {
            // The stored access token turning into access-9 proves that the sign-in finished while
            // the refresh was still held.
            changed = action(master(), "connect") == std::string() &&
                      eventually([&] { return harness.stored_tokens(master()) &&
                                              harness.stored_tokens(master())->access == "access-9"; });
        }
        trakt.release();
        ASSERT_TRUE(asked);
        ASSERT_TRUE(changed);

        auto answered = refreshing->get_future().get();
        std::vector<std::string> revoked;
        // A disconnect gives two revokes, its own for access-1 and then the late refresh's for
        // access-2. A new sign-in gives one, for access-2, as replacing the old link does not
        // revoke access-1.
        EXPECT_TRUE(trakt.wait_for("POST /oauth/revoke", disconnect ? 2 : 1));
        for (const auto& seen : trakt.requests("POST /oauth/revoke")) revoked.push_back(json_at(seen.body, "/token"));
        if (disconnect) {
            EXPECT_EQ(answered, std::nullopt);
            EXPECT_FALSE(harness.stored_tokens(master()));
            EXPECT_EQ(card(master()).status, "Not connected");
            EXPECT_EQ(revoked, (std::vector<std::string>{R"("access-1")", R"("access-2")"}));
        } else {
            ASSERT_TRUE(answered);
            // The caller that asked for the refresh gets the tokens now stored, not the ones its
            // own request brought back.
            EXPECT_EQ(answered->access, "access-9");
            EXPECT_EQ(harness.stored_tokens(master())->access, "access-9");
            EXPECT_EQ(card(master()).status, "Connected as bob");
            EXPECT_EQ(revoked, (std::vector<std::string>{R"("access-2")"}));
        }
    }
}

// While a disconnect runs, no refresh of the scope starts: callers wait for its end and find
// the scope disconnected.
TEST_F(Card, ADisconnectOnItsWayHoldsBackRefreshesOfTheScope) {
    harness.save_keys();
    harness.save_tokens(master(), tokens_expiring_in(1h)); // due for a refresh
    const std::string entry = *trakt_token_entry(master());
    trakt.serve("POST /oauth/token", R"({"access_token":"access-2","refresh_token":"refresh-2","expires_in":86400})");
    trakt.serve("POST /oauth/revoke", "", 200);
    trakt.hold("POST /oauth/revoke");
    // The action blocks until the disconnect is over, and the held revoke keeps it from ending, so
    // it needs a thread of its own.
    auto disconnecting = std::async(std::launch::async, [this] { return action(master(), "disconnect"); });
    const bool revoking = trakt.wait_for("POST /oauth/revoke", 1);
    auto refreshing = harness.start(harness.service()->current_tokens(master(), Client{"client-1", "secret-1"}));
    // Shows that the caller is really parked behind the disconnect before the release. Without
    // this, a caller that arrived late would simply find no tokens and the test would pass without
    // testing the wait.
    const bool waiting = eventually([&] { return harness.service()->refresh_waiters(entry) == 1; }, 3s);
    // Has to come before the first ASSERT. Leaving the test early destroys the std::async future,
    // which waits for its thread, and that thread can't finish while the revoke is held.
    trakt.release();
    ASSERT_TRUE(revoking);
    EXPECT_TRUE(waiting);
    EXPECT_EQ(disconnecting.get(), std::string("Trakt disconnected."));
    EXPECT_EQ(refreshing->get_future().get(), std::nullopt);
    // The waiting caller looked at the scope again after the disconnect and sent no refresh of its
    // own with the old tokens.
    EXPECT_EQ(trakt.hits("POST /oauth/token"), 0);
    EXPECT_FALSE(harness.stored_tokens(master()));
}

TEST_F(Card, SignInWithoutTheUserNameStillConnects) {
    harness.save_keys();
    trakt.serve("POST /oauth/device/code", kDeviceCode);
    trakt.serve("POST /oauth/device/token", kTokenReply);
    trakt.serve("GET /users/settings", "{}", 500);
    ASSERT_EQ(action(master(), "connect"), std::string());
    // Tokens and card status are waited for separately, since the sign-in runs beside the test and
    // the two need not change at the same moment.
    ASSERT_TRUE(eventually([&] { return harness.stored_tokens(master()).has_value(); }));
    EXPECT_EQ(harness.stored_tokens(master())->username, "");
    ASSERT_TRUE(eventually([&] { return card(master()).status == "Connected"; }));
}

TEST_F(Card, ConnectFailures) {
    struct Case {
        const char* name;
        IdentityState who;
        bool keys;
        std::string reply;
        int status;
        ServiceError error;
    };
    const Case cases[] = {
        {"anonymous", IdentityState::anonymous(), true, kDeviceCode, 200, make_request_error("Sign in to Nortavine first.")},
        {"no keys", master(), false, kDeviceCode, 200, make_request_error("Save your Trakt app keys first.")},
        {"401", master(), true, "{}", 401, make_request_error("Trakt rejected the client ID.")},
        {"403", master(), true, "{}", 403, make_request_error("Trakt rejected the client ID.")},
        {"no user code", master(), true, R"({"device_code":"d","verification_url":"v"})", 200,
         make_service_error(ServiceErrorKind::Failed, "Unexpected reply from Trakt.")},
        {"500", master(), true, "{}", 500,
         ServiceError{"the server answered with error 500", true, ServiceErrorKind::Unavailable}},
    };
    for (const auto& c : cases) {
        // Sets the keys afresh for each case, so the result doesn't depend on the order of the
        // table.
        if (c.keys) harness.save_keys();
        else (void)harness.credentials->remove("trakt-client");
        trakt.serve("POST /oauth/device/code", c.reply, c.status);
        EXPECT_EQ(action(c.who, "connect"), std::unexpected(c.error)) << c.name;
        // A failed connect leaves no pending entry, so the card can't get stuck waiting for a code
        // that was not issued.
        EXPECT_FALSE(harness.service()->pending_sign_ins().get(*trakt_token_entry(master()))) << c.name;
    }
    EXPECT_EQ(action(master(), "rename"), std::unexpected(make_request_error("Unknown action.")));
}

TEST_F(Card, ImportPublishesEveryWatchedFilmAndEpisode) {
    harness.save_keys();
    harness.save_tokens(master_profile(), tokens_expiring_in(20h));
    std::vector<MarkedWatched> seen;
    // Guards the list against events delivered on another thread than the test's.
    std::mutex mutex;
    harness.bus().subscribe([&](const HostEvent& event) {
        if (const auto* watched = std::get_if<MarkedWatched>(&event)) {
            std::lock_guard lock(mutex);
            seen.push_back(*watched);
        }
    });
    // A film may be wrapped in a movie member or stand bare, and both are imported. The third has
    // no ID to publish and is dropped.
    trakt.serve("GET /sync/watched/movies", R"([
        {"movie":{"title":"Heat","year":1995,"ids":{"imdb":"tt0113277"}}},
        {"title":"Bare","ids":{"imdb":"tt0000002"}},
        {"movie":{"title":"No id","ids":{}}}])");
    // Yields just Lost 1x1 and 1x2. The episode numbered -1, the season whose number is a string,
    // the entry without a show member and the show without seasons are skipped without failing the
    // import.
    trakt.serve("GET /sync/watched/shows", R"([
        {"show":{"title":"Lost","year":2004,"ids":{"imdb":"tt0411008"}},
         "seasons":[{"number":1,"episodes":[{"number":1},{"number":2},{"number":-1}]},{"number":"2","episodes":[{"number":1}]}]},
        {"title":"No show member","ids":{"imdb":"tt0000009"},"seasons":[{"number":1,"episodes":[{"number":1}]}]},
        {"show":{"title":"Unwatched","ids":{"imdb":"tt0000010"}}}])");

    // The first number counts published marks, not distinct titles: two films plus two episodes of
    // one show make 4.
    EXPECT_EQ(action(master_profile(), "import"), std::string("Imported 4 titles (2 episodes) from Trakt."));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].identity, master_profile());
    EXPECT_EQ(seen[0].title, (MediaRef{MediaId{MediaIdKind::Imdb, "tt0113277"}, "Heat", "1995", poster("tt0113277"),
                                       MediaKind::Movie}));
    EXPECT_FALSE(seen[0].episode);
    EXPECT_EQ(seen[1].title.title, "Bare");
    EXPECT_EQ(seen[2].title.kind, MediaKind::Series);
    // The episode carries the ID of its show, followed by season and episode number.
    EXPECT_EQ(seen[2].episode, (EpisodeRef{MediaId{MediaIdKind::Imdb, "tt0411008"}, 1, 1}));
    EXPECT_EQ(seen[3].episode, (EpisodeRef{MediaId{MediaIdKind::Imdb, "tt0411008"}, 1, 2}));
    EXPECT_EQ(trakt.requests("GET /sync/watched/shows").at(0).header("Authorization"), "Bearer access-1");

    // The hook of this module does not report imported history back to Trakt.
    EXPECT_EQ(trakt.hits("POST /scrobble/stop") + trakt.hits("POST /scrobble/pause"), 0);

    // A failure of either list publishes nothing.
    seen.clear();
    // The film list is still served from above and succeeds, so the empty result shows that both
    // lists are fetched before anything is published.
    trakt.serve("GET /sync/watched/shows", "{}", 502);
    auto failed = action(master_profile(), "import");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "the server answered with error 502");
    EXPECT_TRUE(seen.empty());
    // The link saved above belongs to the profile, so the master account itself counts as not
    // connected.
    EXPECT_EQ(action(master(), "import"), std::unexpected(make_request_error("Connect Trakt first.")));
}

TEST_F(Card, DisconnectRevokesAndForgetsTheScopeEvenWhenTheRevokeFails) {
    harness.save_keys();
    for (int status : {200, 503}) {
        // The disconnect of the previous round removed the tokens, so each status needs a new link
        // to revoke.
        harness.save_tokens(master(), tokens_expiring_in(20h));
        trakt.serve("POST /oauth/revoke", "", status);
        EXPECT_EQ(action(master(), "disconnect"), std::string("Trakt disconnected.")) << status;
        EXPECT_FALSE(harness.stored_tokens(master())) << status;
        EXPECT_EQ(card(master()).status, "Not connected");
    }
    const auto revokes = trakt.requests("POST /oauth/revoke");
    ASSERT_EQ(revokes.size(), 2u);
    // The revoke identifies the app by the ID and secret in its body and names the token there, so
    // no Authorization header goes with it.
    EXPECT_EQ(canonical_json(revokes[0].body), canonical_json(R"({"token":"access-1","client_id":"client-1","client_secret":"secret-1"})"));
    EXPECT_EQ(revokes[0].header("Authorization"), "");
    // Unlike cancel, disconnect needs an identity and is refused without one.
    EXPECT_EQ(action(IdentityState::anonymous(), "disconnect"), std::unexpected(make_request_error("Not signed in.")));
    // Nothing stored: nothing to revoke, still disconnected.
    EXPECT_EQ(action(master(), "disconnect"), std::string("Trakt disconnected."));
    EXPECT_EQ(trakt.hits("POST /oauth/revoke"), 2);
}

TEST_F(Card, ConnectsListsAndReportsWatchedInARunningHost) {
    ASSERT_TRUE(submit(master(), {{"client_id", "client-1"}, {"client_secret", "secret-1"}}));
    connect(master());
    EXPECT_EQ(card(master()).status, "Connected as alice");
    auto rows = harness.run(harness.catalogs()->list(master()));
    ASSERT_TRUE(rows.is_ready());
    EXPECT_EQ(rows.value().size(), 8u);

    trakt.serve("POST /scrobble/stop", R"({"action":"scrobble"})", 201);
    const MediaRef heat{MediaId{MediaIdKind::Imdb, "tt0113277"}, "Heat", "1995", std::nullopt, MediaKind::Movie};
    harness.bus().publish(HostEvent(PlaybackFinished{master(), heat, std::nullopt}));
    // Publishing the event doesn't wait for the report to Trakt, so the request has to be awaited
    // before it is read.
    ASSERT_TRUE(trakt.wait_for("POST /scrobble/stop", 1));
    const auto stop = trakt.requests("POST /scrobble/stop").at(0);
    EXPECT_EQ(stop.header("Authorization"), "Bearer access-9");
    // The film is reported by its ID alone, without title or year, and a finished playback is sent
    // as 100 percent.
    EXPECT_EQ(canonical_json(stop.body), canonical_json(R"({"movie":{"ids":{"imdb":"tt0113277"}},"progress":100.0})"));
}

} // namespace
