// The Plex card, its actions and the PIN sign-in against a scripted Plex on 127.0.0.1.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <thread>


namespace nortavine::plex_testing {
namespace {

using namespace std::chrono_literals;

// The number at the end of the poll path is the id in the scripted PIN reply. A test that scripts
// another id, as the second connect does with 43, needs a poll path of its own.
constexpr const char* kPins = "/api/v2/pins";
constexpr const char* kPoll = "/api/v2/pins/42";
constexpr const char* kResources = "/api/v2/resources";

// Both halves matter: a waiting card has `sign_in` set and a finished one has `connected` set.
// Only a sign-in that was dropped without a session gives neither.
bool is_idle(const ConnectionCard& card) { return !card.connected && !card.sign_in; }

// A server resource whose only good connection is the fake itself, listed last, with `extra`
// members merged in.
std::string resources(const FakePlex& plex, const std::string& extra = R"("name":"Home","accessToken":"srv-tok",)") {
    // `extra` is spliced in as raw text before "connections", so it must be empty or end in a
    // comma. The fake comes first in the array but is marked remote, and probe order puts local
    // connections ahead, so the unreachable address is tried before it. Its uri ends in '/', which
    // is why the probe arrives as "//identity" rather than "/identity".
    return R"([{"provides":"client,server",)" + extra + R"("connections":[)" + R"({"uri":")" + plex.address() +
           R"(/","local":false},{"uri":")" + unreachable_address() + R"(","local":true}]}])";
}

class PlexSignIn : public ::testing::Test {
protected:
    // Each test starts with a PIN that can be created. A test that needs another reply serves the
    // same path again, which replaces this one.
    void SetUp() override { plex.serve(kPins, R"({"id":42,"code":"WXYZ","expiresIn":900})", 201); }

    // Declared before the harness, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the fake outlives the harness that talks to it.
    FakePlex plex;
    Harness harness{plex};
};

// An anonymous caller has no credential entry name, so there is nothing to store or remove.
// Connect and disconnect fail with messages of their own, while cancel succeeds even though
// nothing is pending.
TEST_F(PlexSignIn, AnonymousCallerCanConnectNothing) {
    const auto card = harness.card(IdentityState::anonymous());
    EXPECT_EQ(card.title, "Plex");
    EXPECT_EQ(card.status, "Sign in to Nortavine to connect Plex.");
    EXPECT_TRUE(card.actions.empty());
    EXPECT_FALSE(card.connected);

    auto connect = harness.act(IdentityState::anonymous(), "connect");
    ASSERT_FALSE(connect);
    EXPECT_EQ(connect.error(), make_request_error("Sign in to Nortavine first."));
    EXPECT_EQ(harness.act(IdentityState::anonymous(), "cancel"), "Plex sign-in cancelled.");
    EXPECT_EQ(harness.act(IdentityState::anonymous(), "disconnect").error(), make_request_error("Not signed in."));
    // Action names are compared exactly: "connect" is the action and "Connect" its button label,
    // so even a signed-in account gets an error for the label.
    EXPECT_EQ(harness.act(account_scope(), "Connect").error(), make_request_error("Unknown action."));
    const FieldValues fields = {{"x", "y"}};
    EXPECT_EQ(harness.run(harness.connection()->submit(account_scope(), fields)), std::string());
    // Covers every call above, the unknown action and the submitted fields included: none of them
    // may reach Plex.
    EXPECT_TRUE(plex.requests().empty());
}

TEST_F(PlexSignIn, PinSignInStoresTheFirstServerThatAnswers) {
    const std::string link = plex.address().substr(std::string("http://").size()) + "/link";
    auto card = harness.card(account_scope());
    EXPECT_EQ(card.description, "Browse your Plex libraries and play server files directly. Press Connect, then "
                                "enter the code at " + link + ". Nortavine uses the first server it can reach.");
    EXPECT_EQ(card.status, "Not connected");
    EXPECT_EQ(card.actions, (std::vector<CardAction>{{"connect", "Connect", true}}));

    // Scripted before the connect, because polling starts as soon as the PIN exists.
    plex.serve(kPoll, R"({"id":42,"authToken":null})");
    // Success is an empty message: what the user needs, the code and the page, is on the card.
    EXPECT_EQ(harness.act(account_scope(), "connect"), std::string());
    const auto created = plex.requests_to(kPins);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].method, "POST");
    EXPECT_EQ(created[0].body, "{}");
    EXPECT_EQ(created[0].header("Accept"), "application/json");
    EXPECT_EQ(created[0].header("X-Plex-Product"), "Nortavine");
    // No account token exists yet when the PIN is created, so the header must be absent, not
    // empty.
    EXPECT_FALSE(created[0].has_header("X-Plex-Token"));
    const std::string client_id = created[0].header("X-Plex-Client-Identifier");
    // A UUID in 8-4-4-4-12 form: 32 hex digits and 4 hyphens make 36 characters. The value is kept
    // to compare with the polls further down.
    EXPECT_EQ(client_id.size(), 36u);

    // Waiting: every profile of the account sees the code; another account does not.
    ASSERT_TRUE(plex.wait_for(kPoll, 2));
    for (const auto& scope : {account_scope(), profile_scope(1)}) {
        card = harness.card(scope);
        EXPECT_EQ(card.status, "Waiting for you to enter the code at " + link + "\u2026");
        EXPECT_EQ(card.sign_in, (DeviceSignIn{plex.address() + "/link", "WXYZ"}));
        EXPECT_EQ(card.actions, (std::vector<CardAction>{{"cancel", "Cancel", false}}));
        EXPECT_FALSE(card.waiting);
    }
    EXPECT_EQ(harness.card(other_account()).status, "Not connected");

    // An empty token is no token either.
    plex.serve(kPoll, R"({"id":42,"authToken":""})");
    const int before = plex.hits(kPoll);
    // Two more polls, not one: the second shows that the poller handled the empty token and went
    // on waiting. Had it taken "" for a token, it would have asked for the resource list instead.
    ASSERT_TRUE(plex.wait_for(kPoll, before + 2));
    EXPECT_EQ(plex.hits(kResources), 0);

    // The resource list and the probe are scripted before the poll hands out the token, since the
    // poller moves on to them as soon as it reads one.
    plex.serve(kResources, resources(plex));
    plex.serve("//identity", R"({"MediaContainer":{"machineIdentifier":"m"}})");
    plex.serve(kPoll, R"({"id":42,"authToken":"account-tok"})");
    // Asked through a profile that did not press Connect: the session is stored for the account,
    // so each of its profiles sees it.
    ASSERT_TRUE(harness.card_becomes(profile_scope(2), is_connected));
    card = harness.card(account_scope());
    EXPECT_EQ(card.status, "Connected to Home");
    EXPECT_EQ(card.actions, (std::vector<CardAction>{{"disconnect", "Disconnect", false}}));
    EXPECT_FALSE(card.sign_in);
    EXPECT_EQ(harness.credentials->peek(session_entry()),
              R"({"token":"account-tok","server_name":"Home","server":")" + plex.address() +
                  R"(","server_token":"srv-tok","server_id":")" + reference_to(plex.address(), "").substr(7) +
                  R"("})");

    // Each poll carries the identifier the PIN was created with, and still no token: the account
    // token first appears in the reply to a poll.
    for (const auto& seen : plex.requests_to(kPoll)) {
        EXPECT_EQ(seen.header("X-Plex-Client-Identifier"), client_id);
        EXPECT_FALSE(seen.has_header("X-Plex-Token"));
    }
    const auto listed = plex.requests_to(kResources);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].target, "/api/v2/resources?includeHttps=1&includeRelay=1");
    EXPECT_EQ(listed[0].header("X-Plex-Token"), "account-tok");
    // The trailing '/' of the uri is kept for the probe and dropped from the stored server.
    const auto probes = plex.requests_to("//identity");
    ASSERT_EQ(probes.size(), 1u);
    // The probe carries the server's own accessToken, whereas the resource list was asked for with
    // the account token.
    EXPECT_EQ(probes[0].header("X-Plex-Token"), "srv-tok");
    // The harness clock records the pauses the poller asks for; each must be kPollInterval, 3
    // seconds.
    for (const auto pause : harness.time.sleeps()) EXPECT_EQ(pause, 3000ms);
}

TEST_F(PlexSignIn, ServerWithoutNameOrTokenIsStoredAsPlexWithTheAccountToken) {
    plex.serve(kPoll, R"({"authToken":"account-tok"})");
    // With an empty `extra` the resource has neither name nor accessToken, so both fallbacks apply
    // at once: the name "Plex" and the account token.
    plex.serve(kResources, resources(plex, ""));
    plex.serve("//identity", "{}");
    ASSERT_EQ(harness.act(account_scope(), "connect"), std::string());
    ASSERT_TRUE(harness.card_becomes(account_scope(), is_connected));
    EXPECT_EQ(harness.card(account_scope()).status, "Connected to Plex");
    EXPECT_EQ(plex.requests_to("//identity").at(0).header("X-Plex-Token"), "account-tok");
}

TEST_F(PlexSignIn, SignInEndsQuietlyWithoutASession) {
    // `script` runs after the connect has succeeded and must bring the waiting sign-in to its end,
    // because the loop then waits for an idle card. Each case has a fake and a harness of its own,
    // so no session or pending sign-in carries over.
    struct Case {
        const char* name;
        std::function<void(FakePlex&, Harness&)> script;
    };
    const std::vector<Case> cases = {
        {"poll answers an error status",
         [](FakePlex& p, Harness&) { p.serve(kPoll, R"({"error":"gone"})", 404); }},
        {"no resource answers its probe",
         [](FakePlex& p, Harness&) {
             p.serve(kPoll, R"({"authToken":"account-tok"})");
             p.serve(kResources, resources(p));
             // An error status counts as no answer although the connection itself works. The other
             // address is unreachable, so no candidate is left.
             p.serve("//identity", "{}", 401);
         }},
        {"the resource list is not an array",
         [](FakePlex& p, Harness&) {
             p.serve(kPoll, R"({"authToken":"account-tok"})");
             // Valid JSON, but an object: read_servers gives none at all here, which is not the
             // same as an empty list of servers.
             p.serve(kResources, R"({"servers":[]})");
         }},
        {"the code is never entered",
         [](FakePlex& p, Harness& h) {
             p.serve(kPoll, R"({"authToken":null})");
             // Three polls show that a null token keeps the sign-in waiting. A failed ASSERT
             // leaves just this lambda, so the loop body would still go on to wait for the idle
             // card.
             ASSERT_TRUE(p.wait_for(kPoll, 3));
             EXPECT_TRUE(h.card(account_scope()).sign_in);
             // Moves the harness clock by the full kPinLifetime of 900 seconds, so the sign-in
             // expires without a real wait. The PIN reply in this test has no expiresIn, so the
             // limit does not come from the reply.
             h.time.advance(900s);
         }},
        {"the user cancels",
         [](FakePlex& p, Harness& h) {
             p.serve(kPoll, R"({"authToken":null})");
             ASSERT_TRUE(p.wait_for(kPoll, 1));
             EXPECT_EQ(h.act(account_scope(), "cancel"), "Plex sign-in cancelled.");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlex fake;
        fake.serve(kPins, R"({"id":42,"code":"WXYZ"})");
        Harness host(fake);
        // Created before the connect so that it covers the whole sign-in; the check below expects
        // not a single line, whichever way the sign-in ended.
        LogCapture log;
        ASSERT_EQ(host.act(account_scope(), "connect"), std::string());
        c.script(fake, host);
        ASSERT_TRUE(host.card_becomes(account_scope(), is_idle));
        // Ended for good: the token arriving later stores nothing.
        fake.serve(kPoll, R"({"authToken":"late"})");
        fake.serve(kResources, resources(fake));
        fake.serve("//identity", "{}");
        const int polls = fake.hits(kPoll);
        EXPECT_EQ(host.card(account_scope()).status, "Not connected");
        EXPECT_FALSE(host.credentials->peek(session_entry()));
        EXPECT_TRUE(log.lines().empty());
        // One more poll is allowed, as it may have been on its way when the count was taken. A
        // poller still running would also have found the late token and stored a session.
        EXPECT_LE(fake.hits(kPoll), polls + 1);
    }
}

// Connect pressed again while a sign-in waits: the newer code stays on the card and its own
// poller finishes it; the old poller stops polling its PIN and ends without removing the newer.
TEST_F(PlexSignIn, ASecondConnectReplacesTheWaitingSignIn) {
    constexpr const char* kNewPoll = "/api/v2/pins/43";
    plex.serve(kPoll, R"({"id":42,"authToken":null})");
    plex.serve(kNewPoll, R"({"id":43,"authToken":null})");
    ASSERT_EQ(harness.act(account_scope(), "connect"), std::string());
    // Makes sure the first poller is really running before it is replaced.
    ASSERT_TRUE(plex.wait_for(kPoll, 1));
    // The second connect gets id 43 and so polls another path, which lets the test count the two
    // pollers separately.
    plex.serve(kPins, R"({"id":43,"code":"NEW2","expiresIn":900})", 201);
    ASSERT_EQ(harness.act(account_scope(), "connect"), std::string());
    const int old_polls = plex.hits(kPoll);
    // The old PIN failing now would end its poller, were it still polling.
    plex.serve(kPoll, R"({"error":"gone"})", 404);
    // Five polls by the new poller stand in for a fixed wait: in that time an old one still
    // running would have polled again and met the 404.
    ASSERT_TRUE(plex.wait_for(kNewPoll, 5));
    const auto card = harness.card(account_scope());
    ASSERT_TRUE(card.sign_in);
    EXPECT_EQ(card.sign_in->code, "NEW2");
    EXPECT_LE(plex.hits(kPoll), old_polls + 1); // at most the poll already on its way

    plex.serve(kResources, resources(plex));
    plex.serve("//identity", "{}");
    plex.serve(kNewPoll, R"({"id":43,"authToken":"account-tok"})");
    // The session is stored before the waiting sign-in is cleared: the card shows both in turn.
    ASSERT_TRUE(harness.card_becomes(account_scope(),
                                     [](const ConnectionCard& now) { return now.connected && !now.sign_in; }));
}

// The server token goes to one connection at a time, in probe order: each is asked only when
// every one before it failed, and once one answered no later one hears of the token.
TEST_F(PlexSignIn, ConnectionsAreProbedOneAtATimeAndTheFirstThatAnswersIsChosen) {
    // One fake for each connection, so requests can be counted per connection. Their uris have no
    // trailing '/', so the probe path is "/identity" with a single slash.
    FakePlex refusing;
    FakePlex answering;
    FakePlex later;
    refusing.serve("/identity", "{}", 401);
    answering.serve("/identity", "{}");
    later.serve("/identity", "{}");
    plex.serve(kPoll, R"({"id":42,"authToken":"account-tok"})");
    // The two local connections go first in list order: the unreachable one, then the refusing
    // one. The last two have no "local" member, count as remote and follow in list order.
    plex.serve(kResources, R"([{"provides":"server","name":"Home","clientIdentifier":"Den-1","accessToken":"srv-tok",)"
                           R"("connections":[{"uri":")" + unreachable_address() + R"(","local":true},{"uri":")" +
                           refusing.address() + R"(","local":true},{"uri":")" + answering.address() + R"("},)"
                           R"({"uri":")" + later.address() + R"("}]}])");
    // The refusing one answers only when let go: the answering one must not be asked meanwhile.
    refusing.hold("/identity");
    ASSERT_EQ(harness.act(account_scope(), "connect"), std::string());
    ASSERT_TRUE(refusing.wait_for("/identity", 1));
    // A request that must not happen cannot be waited for, so this is a real pause. It starts once
    // the refusing connection has its probe, the moment at which probing side by side would show.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(answering.hits("/identity"), 0);
    refusing.release();
    ASSERT_TRUE(harness.card_becomes(account_scope(), is_connected));
    // The stored server_id is the clientIdentifier "Den-1" in lower case, since this resource has
    // a usable one. The server is the third connection, after one that is unreachable and one that
    // refused.
    EXPECT_EQ(harness.credentials->peek(session_entry()),
              R"({"token":"account-tok","server_name":"Home","server":")" + answering.address() +
                  R"(","server_token":"srv-tok","server_id":"den-1"})");
    EXPECT_EQ(refusing.requests_to("/identity").at(0).header("X-Plex-Token"), "srv-tok");
    EXPECT_EQ(answering.requests_to("/identity").size(), 1u);
    // Looks at requests to any path, not just the probe: nothing at all may reach a connection
    // after the chosen one.
    EXPECT_TRUE(later.requests().empty());
}

// Cancel pressed while one connection is being probed: no later connection gets the token.
TEST_F(PlexSignIn, CancelWhileProbingSendsTheTokenNowhereElse) {
    FakePlex first;
    FakePlex second;
    first.serve("/identity", "{}", 401);
    second.serve("/identity", "{}");
    plex.serve(kPoll, R"({"id":42,"authToken":"account-tok"})");
    // Neither connection is marked local, so list order is probe order.
    plex.serve(kResources, R"([{"provides":"server","name":"Home","accessToken":"srv-tok","connections":[{"uri":")" +
                               first.address() + R"("},{"uri":")" + second.address() + R"("}]}])");
    // Holding the reply keeps the first probe open, so the cancel falls for certain between the
    // first probe and the point where the second would begin.
    first.hold("/identity");
    ASSERT_EQ(harness.act(account_scope(), "connect"), std::string());
    ASSERT_TRUE(first.wait_for("/identity", 1));
    EXPECT_EQ(harness.act(account_scope(), "cancel"), "Plex sign-in cancelled.");
    first.release();
    // The refusal has to be delivered before the checks: it is what would send a sign-in that is
    // still alive on to the second connection.
    ASSERT_TRUE(first.wait_for_answer("/identity"));
    // Besides watching for a stored session, this gives the sign-in up to 300 ms to make a wrong
    // move before the second fake's requests are checked.
    EXPECT_FALSE(harness.credentials->wait_for_write(session_entry(), 300ms));
    EXPECT_TRUE(second.requests().empty());
}

// Servers are tried one after another: a later server whose connection never answers neither
// holds up the choice of an earlier one that answered nor gets its token.
TEST_F(PlexSignIn, ALaterServerIsProbedOnlyWhenNoConnectionOfAnEarlierOneAnswers) {
    // Both servers live on one fake and differ in their path prefix, so either can be held or
    // refused by its path, such as "/first/identity".
    const std::string first = plex.address() + "/first";
    const std::string second = plex.address() + "/second";
    plex.serve(kPoll, R"({"id":42,"authToken":"account-tok"})");
    plex.serve(kResources, R"([{"provides":"server","name":"Home","accessToken":"home-tok","connections":[)"
                           R"({"uri":")" + first + R"("}]},{"provides":"server","name":"Away","accessToken":)"
                           R"("away-tok","connections":[{"uri":")" + second + R"("}]}])");
    plex.serve("/first/identity", "{}");
    plex.serve("/second/identity", "{}");
    // The second server would never answer a probe while held. If the choice waited for all
    // servers, the card below would not become connected.
    plex.hold("/second/identity");
    ASSERT_EQ(harness.act(account_scope(), "connect"), std::string());
    ASSERT_TRUE(harness.card_becomes(account_scope(), is_connected));
    EXPECT_EQ(harness.card(account_scope()).status, "Connected to Home");
    EXPECT_EQ(plex.hits("/second/identity"), 0);
    plex.release();

    // The first server not answering: the second is probed with its own token and chosen.
    FakePlex other;
    // A second harness with its own credentials: the session stored in the first half cannot make
    // this card look connected.
    Harness host(other);
    other.serve(kPins, R"({"id":42,"code":"WXYZ"})");
    other.serve(kPoll, R"({"authToken":"account-tok"})");
    other.serve(kResources, R"([{"provides":"server","name":"Home","accessToken":"home-tok","connections":[)"
                            R"({"uri":")" + other.address() + R"(/first"}]},{"provides":"server","name":"Away",)"
                            R"("accessToken":"away-tok","connections":[{"uri":")" + other.address() +
                            R"(/second"}]}])");
    other.serve("/first/identity", "{}", 401);
    other.serve("/second/identity", "{}");
    ASSERT_EQ(host.act(account_scope(), "connect"), std::string());
    ASSERT_TRUE(host.card_becomes(account_scope(), is_connected));
    EXPECT_EQ(host.card(account_scope()).status, "Connected to Away");
    // The size is asserted first, because the next line indexes the list.
    ASSERT_EQ(other.requests_to("/second/identity").size(), 1u);
    EXPECT_EQ(other.requests_to("/second/identity")[0].header("X-Plex-Token"), "away-tok");
}

// Cancel pressed while the resource list or a probe is on its way: the sign-in stores nothing.
TEST_F(PlexSignIn, CancelDuringTheServerSearchStoresNothing) {
    // Two points of the search are tried in turn: the list request and the probe. All other
    // replies would lead to a stored session, so the cancel alone explains why there is none.
    for (const char* held : {kResources, "//identity"}) {
        SCOPED_TRACE(held);
        FakePlex fake;
        Harness host(fake);
        fake.serve(kPins, R"({"id":42,"code":"WXYZ"})");
        fake.serve(kPoll, R"({"authToken":"account-tok"})");
        fake.serve(kResources, resources(fake));
        fake.serve("//identity", "{}");
        fake.hold(held);
        ASSERT_EQ(host.act(account_scope(), "connect"), std::string());
        ASSERT_TRUE(fake.wait_for(held, 1));
        EXPECT_EQ(host.act(account_scope(), "cancel"), "Plex sign-in cancelled.");
        fake.release();
        ASSERT_TRUE(fake.wait_for_answer(held));
        EXPECT_FALSE(host.credentials->wait_for_write(session_entry(), 500ms));
        // Also catches a session written before the wait above began.
        EXPECT_FALSE(host.credentials->peek(session_entry()));
        EXPECT_EQ(host.card(account_scope()).status, "Not connected");
    }
}

TEST_F(PlexSignIn, UnusablePinRepliesFailTheConnect) {
    // In order: an id that is a string, a negative one, a fraction, a reply without a code, and
    // one that is not an object. All arrive with a success status, so it is the content that fails
    // the connect.
    for (const char* reply : {R"({"id":"42","code":"A"})", R"({"id":-1,"code":"A"})", R"({"id":4.5,"code":"A"})",
                              R"({"id":42})", "[]"}) {
        plex.serve(kPins, reply);
        auto connect = harness.act(account_scope(), "connect");
        ASSERT_FALSE(connect) << reply;
        EXPECT_EQ(connect.error(), make_service_error(ServiceErrorKind::Failed, "Unexpected reply from Plex."));
    }
    // An error status is a different failure from an unreadable reply: Unavailable and transient,
    // with the status number in the message.
    plex.serve(kPins, "{}", 503);
    auto refused = harness.act(account_scope(), "connect");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "the server answered with error 503");
    EXPECT_EQ(refused.error().kind, ServiceErrorKind::Unavailable);
    EXPECT_TRUE(refused.error().transient);
    EXPECT_EQ(harness.card(account_scope()).status, "Not connected");
    // No failed connect, whichever way it failed, may leave a poller behind.
    EXPECT_EQ(plex.hits(kPoll), 0);
}

TEST_F(PlexSignIn, DisconnectForgetsTheSessionOfEveryProfile) {
    (void)harness.credentials->write(session_entry(), session_text("http://127.0.0.1:1"));
    // The name comes from the stored entry, which belongs to the account, so a profile that never
    // connected sees it too.
    EXPECT_EQ(harness.card(profile_scope(3)).status, "Connected to Home");
    EXPECT_EQ(harness.act(profile_scope(3), "disconnect"), "Plex disconnected.");
    EXPECT_FALSE(harness.credentials->peek(session_entry()));
    EXPECT_EQ(harness.card(account_scope()).status, "Not connected");
    // Disconnecting again with nothing stored is a success, not an error.
    EXPECT_EQ(harness.act(account_scope(), "disconnect"), "Plex disconnected.");

    // A store that cannot be used is reported, unlike an entry that is merely absent: the session
    // might still be there.
    harness.credentials->failing = true;
    auto failed = harness.act(account_scope(), "disconnect");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              make_service_error(ServiceErrorKind::Failed, "The system credential store isn't available."));
    EXPECT_TRUE(plex.requests().empty());
}

TEST_F(PlexSignIn, UnreadableSessionsCountAsNotConnected) {
    (void)harness.credentials->write(session_entry(), R"({"token":"a","server_name":"Home","server":"http://x"})");
    // This entry lacks server_token, one of the four required members, so the whole session is
    // rejected rather than used in part. The next one is complete, but the store fails to read it;
    // the card treats both alike and shows no error.
    EXPECT_EQ(harness.card(account_scope()).status, "Not connected");
    (void)harness.credentials->write(session_entry(), session_text("http://x"));
    harness.credentials->failing = true;
    EXPECT_EQ(harness.card(account_scope()).status, "Not connected");
}

TEST_F(PlexSignIn, FailingStoreMakesANewClientIdentifierForEveryRequest) {
    harness.credentials->failing = true;
    // The error status ends each connect right after its POST, so no poller starts and every
    // connect adds exactly one request to the list.
    plex.serve(kPins, "{}", 500);
    (void)harness.act(account_scope(), "connect");
    (void)harness.act(account_scope(), "connect");
    const auto created = plex.requests_to(kPins);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_NE(created[0].header("X-Plex-Client-Identifier"), created[1].header("X-Plex-Client-Identifier"));

    // With the store working again, the third connect makes an identifier and keeps it, and the
    // fourth reads it back. The request list still holds the two earlier ones, hence four entries
    // and the indexes 2 and 3.
    harness.credentials->failing = false;
    (void)harness.act(account_scope(), "connect");
    (void)harness.act(account_scope(), "connect");
    const auto kept = plex.requests_to(kPins);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[2].header("X-Plex-Client-Identifier"), kept[3].header("X-Plex-Client-Identifier"));
    EXPECT_EQ(harness.credentials->peek("plex-client-id"), kept[2].header("X-Plex-Client-Identifier"));
}

TEST(PlexModule, ProvidesItsServicesAndWorksWithoutAStore) {
    FakePlex plex;
    // `false` builds the harness without a credential store; the services must still be registered
    // and answer.
    Harness harness(plex, false);
    EXPECT_TRUE(harness.provides("CatalogSourcePlex@1"));
    EXPECT_TRUE(harness.provides("SourceProviderPlex@1"));
    EXPECT_TRUE(harness.provides("ConnectionPlex@1"));
    EXPECT_TRUE(harness.provides("AddressAccessPlex@1"));
    // A well-formed reference, so the error is NotFound, for an account not connected to that
    // server, and not Invalid, which is for references of another form.
    auto resolved = harness.resolve(account_scope(), "plex://den/library/parts/7/f.mkv");
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error().kind, ServiceErrorKind::NotFound);
    EXPECT_EQ(harness.card(account_scope()).status, "Not connected");
    EXPECT_EQ(harness.act(account_scope(), "disconnect").error().message,
              "The system credential store isn't available.");
}

} // namespace
} // namespace nortavine::plex_testing
