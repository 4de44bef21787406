// The connection card: sign-in by password, sign-out, the stored session and device id.
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <future>

namespace nortavine::media_server_testing {
namespace {

using media_server::authorization_value;
using media_server::normalise_server_address;
using media_server::parse_session;
using media_server::session_entry_name;
using media_server::session_json;

// Served by default to a sign-in. The token, user id and name come back later in the stored
// session and in the card's status. The name is "Anna" while the tests type "anna", so a result
// shows whether the server's spelling or the typed one was kept.
constexpr std::string_view kSignInReply =
    R"({"AccessToken":"tok3n5ecret","User":{"Id":"u1","Name":"Anna"},"ServerId":"s"})";

// The store's entry is named from the account alone, with no profile in it, which is why one
// sign-in serves all profiles of an account.
std::string entry_of(const AccountId& account) { return session_entry_name(account); }

// ---------------------------------------------------------------- pure rules

TEST(ServerAddress, IsTrimmedGivenASchemeAndLosesTrailingSlashes) {
    struct Case {
        std::string typed;
        std::optional<std::string> kept;
    };
    const std::vector<Case> cases = {
        {"  192.168.1.5:8096/ ", "http://192.168.1.5:8096"},
        {"https://media.example.org///", "https://media.example.org"},
        {"http://nas.local/jellyfin/", "http://nas.local/jellyfin"},
        {"\u00a0nas:8920\t", "http://nas:8920"},
        {"HTTPS://Nas", "http://HTTPS://Nas"}, // the scheme must be written in lower case
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"///", std::nullopt},
        {"nas local:8096", std::nullopt},
        {"nas:8096/my\u2003films", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(normalise_server_address(c.typed), c.kept) << c.typed;
}

TEST(Session, IsWrittenInFieldOrderAndReadStrictly) {
    // The values stand in the order server, user id, user name, token, server name. The exact text
    // below pins that order for the stored entry as well.
    Session session{"http://nas:8096", "u1", "Anna", "t0k", "Home"};
    EXPECT_EQ(session_json(session),
              R"({"server":"http://nas:8096","user_id":"u1","user_name":"Anna","token":"t0k","server_name":"Home"})");
    EXPECT_EQ(parse_session(session_json(session)), session);
    // A key the session doesn't know is skipped even when its value is nested, so an entry with
    // additional fields still reads.
    EXPECT_EQ(parse_session(R"({"extra":[1,{}],"server":"s","user_id":"u","user_name":"n","token":"t",)"
                            R"("server_name":"m"})"),
              (Session{"s", "u", "n", "t", "m"}));

    // One bad field makes the whole entry unreadable; a partly filled session never comes back. A
    // key given twice is refused even when both values agree. The token in the seventh text
    // decodes to t"x, whose quote would end the quoted Token value of the Authorization header
    // early.
    const std::vector<std::string> unreadable = {
        "",
        "not json",
        "[]",
        R"({"server":"s","user_id":"u","user_name":"n","token":"t"})",                       // a key missing
        R"({"server":"s","user_id":7,"user_name":"n","token":"t","server_name":"m"})",       // not a string
        R"({"server":"s","server":"s","user_id":"u","user_name":"n","token":"t","server_name":"m"})", // twice
        R"({"server":"s","user_id":"u","user_name":"n","token":"t\"x","server_name":"m"})",  // not for a header
        R"({"server":"s","user_id":"u","user_name":"n","token":"t","server_name":"m"} x)",
    };
    for (const auto& text : unreadable) EXPECT_EQ(parse_session(text), std::nullopt) << text;
}

TEST(Authorization, NamesTheClientDeviceAndVersionAndTheTokenLast) {
    // Without a token the Token part and the comma before it are left out altogether. With one it
    // comes last, which other tests rely on when they check how the header ends.
    EXPECT_EQ(authorization_value("d-1", std::nullopt),
              R"(MediaBrowser Client="Nortavine", Device="Desktop", DeviceId="d-1", Version="0.1.6")");
    EXPECT_EQ(authorization_value("d-1", std::string("abc")),
              R"(MediaBrowser Client="Nortavine", Device="Desktop", DeviceId="d-1", Version="0.1.6", Token="abc")");
    // The version is the one the shared client's user agent names.
    EXPECT_EQ("Nortavine/" + std::string(media_server::kClientVersion), kHttpUserAgent);
}

// ---------------------------------------------------------------- sign-in

class SignIn : public ::testing::Test {
protected:
    // Replies for a sign-in that succeeds. Serving the same route again replaces its reply, so a
    // test states only what differs from this.
    void SetUp() override {
        server.serve("POST /Users/AuthenticateByName", std::string(kSignInReply));
        server.serve("GET /System/Info/Public", R"({"ServerName":"Home","Version":"10.9"})");
        server.serve("POST /Sessions/Logout", "", 204);
    }
    // Declared before the harness, so it is built first and destroyed last: the server still
    // exists while the harness is being torn down.
    FakeServer server;
    Harness harness;
};

TEST_F(SignIn, StoresOnlyTheSessionAndConnectsTheWholeAccount) {
    // The address and the name carry blanks that must be trimmed, while the password carries a
    // quote and a space that must arrive unchanged.
    auto message = harness.submit(first(), form("  " + server.address() + "/ ", " anna ", "pa\"ss w0rd"));
    ASSERT_TRUE(message) << message.error().message;
    EXPECT_EQ(*message, "Connected to Home.");

    auto auth = server.requests_to("/Users/AuthenticateByName");
    ASSERT_EQ(auth.size(), 1u);
    // The whole body is compared, so the order of the keys counts too. The quote in the password
    // is escaped for JSON and the name has lost its blanks.
    EXPECT_EQ(auth[0].body, R"({"Pw":"pa\"ss w0rd","Username":"anna"})");
    // The same value travels under both header names. It has no Token part yet, since this very
    // request is the one that obtains the token.
    EXPECT_EQ(auth[0].header("Authorization"), auth[0].header("X-Emby-Authorization"));
    EXPECT_TRUE(auth[0].header("Authorization").starts_with(R"(MediaBrowser Client="Nortavine", Device="Desktop", DeviceId=")"));
    EXPECT_EQ(auth[0].header("Authorization").find("Token="), std::string::npos);
    auto info = server.requests_to("/System/Info/Public");
    ASSERT_EQ(info.size(), 1u);
    // The server's name is asked for without identifying the client, in either header.
    EXPECT_TRUE(info[0].header("Authorization").empty());
    EXPECT_TRUE(info[0].header("X-Emby-Authorization").empty());

    auto stored = harness.stored(entry_of(first_account()));
    ASSERT_TRUE(stored);
    // The normalised address is stored, not the typed one: the blanks and the final slash are
    // gone. User id, name and token come from the sign-in reply, the server's name from the other
    // request.
    EXPECT_EQ(*stored, session_json(Session{server.address(), "u1", "Anna", "tok3n5ecret", "Home"}));
    EXPECT_EQ(stored->find("pa\"ss"), std::string::npos);

    // The account connected without a profile, yet its profiles 1 and 2 see the same connected
    // card, because the session is kept per account. Another account stays unconnected.
    for (const auto& identity : {first(), first_profile(1), first_profile(2)}) {
        auto card = harness.card(identity);
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->connected);
        EXPECT_EQ(card->status, "Connected to Home as Anna");
        EXPECT_TRUE(card->fields.empty());
        EXPECT_EQ(card->actions, (std::vector<CardAction>{{"disconnect", "Disconnect", false}}));
    }
    auto other = harness.card(second());
    ASSERT_TRUE(other);
    EXPECT_FALSE(other->connected);
    EXPECT_EQ(other->status, "Not connected");
}

TEST_F(SignIn, AsksForTheServerNameWhileTheSignInIsUnderway) {
    // With the sign-in reply held back, the request for the server's name can arrive only if it
    // doesn't wait for that reply. This is what shows that the two requests overlap.
    server.hold("POST /Users/AuthenticateByName");
    // submit() returns only when the sign-in is over, so it runs on its own thread while this one
    // watches the server.
    auto message = std::async(std::launch::async, [&] {
        return harness.submit(first(), form(server.address(), "anna", "x"));
    });
    // These are EXPECT and not ASSERT on purpose of control flow: an early return would destroy
    // the future from std::async, whose destructor waits for the task, while the reply it needs is
    // still held.
    EXPECT_TRUE(server.wait_for("/Users/AuthenticateByName"));
    EXPECT_TRUE(server.wait_for("/System/Info/Public", 1, std::chrono::seconds(5)));
    EXPECT_EQ(server.hits("/System/Info/Public"), 1);
    // Must come before get(), which would otherwise wait for a sign-in that has no reply.
    server.release();
    auto result = message.get();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(*result, "Connected to Home.");
}

TEST_F(SignIn, FallsBackToTheTypedNameAndAPlainServerName) {
    // With no name in the reply, the typed name is stored, trimmed to "bob". With no ServerName,
    // the plain "Media server" stands in. The empty password is sent as an empty string and isn't
    // refused by the form.
    server.serve("POST /Users/AuthenticateByName", R"({"AccessToken":"t","User":{"Id":"u9"}})");
    server.serve("GET /System/Info/Public", R"({"Version":"4.8"})");
    auto message = harness.submit(first(), form(server.address(), "  bob ", ""));
    ASSERT_TRUE(message) << message.error().message;
    EXPECT_EQ(*message, "Connected to Media server.");
    EXPECT_EQ(server.requests_to("/Users/AuthenticateByName").at(0).body, R"({"Pw":"","Username":"bob"})");
    EXPECT_EQ(parse_session(*harness.stored(entry_of(first_account()))),
              (Session{server.address(), "u9", "bob", "t", "Media server"}));

    // Failing to learn the server's name doesn't fail the sign-in; an error 500 there ends in the
    // same plain name as a reply without one.
    server.serve("GET /System/Info/Public", "{}", 500);
    message = harness.submit(second(), form(server.address(), "bob", "x"));
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, "Connected to Media server.");
}

TEST_F(SignIn, RefusesWithTheCardsTextsAndKeepsTheEarlierSession) {
    // Each refusal below must leave this entry exactly as it was, so a failed attempt to connect
    // elsewhere doesn't cost the account its working session.
    const std::string earlier = session_json(session_for("http://old.example"));
    (void)harness.credentials->write(entry_of(first_account()), earlier);

    struct Case {
        std::string name;
        IdentityState identity;
        FieldValues fields;
        std::string reply; // the sign-in reply; "401" or "500" for that status
        ServiceError error;
    };
    const auto invalid = [](std::string text) { return make_request_error(std::move(text)); };
    const std::string here = server.address();
    // The rows run in order against one server, and a row with an empty reply leaves the route as
    // it stands. The early rows would therefore sign in if the form let them through. "both empty"
    // pins that the address is checked before the name. The token of the header row decodes to
    // text with a line break, which would start a new header line.
    const std::vector<Case> cases = {
        {"anonymous", IdentityState::anonymous(), form("", "", ""), "", invalid("Sign in to Nortavine first.")},
        {"both empty", first(), form(" ", " ", "x"), "", invalid("Enter the server address.")},
        {"only slashes", first(), form("//", "anna", "x"), "", invalid("Enter the server address.")},
        {"space inside", first(), form("nas 1:8096", "anna", "x"), "", invalid("Enter the server address.")},
        {"blank user", first(), form(here, "   ", "x"), "", invalid("Enter your user name.")},
        {"rejected", first(), form(here, "anna", "wrong"), "401",
         invalid("The server rejected that user name or password.")},
        {"user id a number", first(), form(here, "anna", "x"), R"({"AccessToken":"t","User":{"Id":5}})",
         make_service_error(ServiceErrorKind::Failed, "Unexpected reply from the server.")},
        {"no token", first(), form(here, "anna", "x"), R"({"User":{"Id":"u"}})",
         make_service_error(ServiceErrorKind::Failed, "Unexpected reply from the server.")},
        {"token unfit for a header", first(), form(here, "anna", "x"),
         "{\"AccessToken\":\"t\\r\\nX: y\",\"User\":{\"Id\":\"u\"}}",
         make_service_error(ServiceErrorKind::Failed, "Unexpected reply from the server.")},
        {"server error", first(), form(here, "anna", "x"), "500",
         ServiceError{"the server answered with error 500", true, ServiceErrorKind::Unavailable}},
        {"unreachable", first(), form(unreachable_address(), "anna", "x"), "",
         make_service_error(ServiceErrorKind::Unavailable, "Couldn't reach the server. Check the address.")},
    };
    for (const auto& c : cases) {
        // A status is served with an empty object as its body; other text is served as the body of
        // a successful reply.
        if (c.reply == "401" || c.reply == "500")
            server.serve("POST /Users/AuthenticateByName", "{}", std::stoi(c.reply));
        else if (!c.reply.empty())
            server.serve("POST /Users/AuthenticateByName", c.reply);
        auto result = harness.submit(c.identity, c.fields);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.error) << c.name;
        EXPECT_EQ(harness.stored(entry_of(first_account())), earlier) << c.name;
    }
}

TEST_F(SignIn, ReportsAStoreThatCannotSave) {
    // Fails the store after the form and the server have both been satisfied, so the refusal comes
    // from saving.
    harness.credentials->failing = true;
    auto result = harness.submit(first(), form(server.address(), "anna", "x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), make_service_error(ServiceErrorKind::Failed, "The system credential store isn't available."));
    // Switched back before the entry is read, so that finding nothing means nothing was written.
    harness.credentials->failing = false;
    EXPECT_EQ(harness.stored(entry_of(first_account())), std::nullopt);
}

TEST_F(SignIn, KeepsOneDeviceIdForEveryRequestAcrossSessions) {
    // Signing out between two sign-ins removes the session but must not renew the device id, which
    // has a store entry of its own.
    ASSERT_TRUE(harness.submit(first(), form(server.address(), "anna", "x")));
    ASSERT_TRUE(harness.action(first(), "disconnect"));
    ASSERT_TRUE(harness.submit(first(), form(server.address(), "anna", "x")));

    auto device = harness.stored(media_server::kDeviceIdEntry);
    ASSERT_TRUE(device);
    // The text form of a UUID: 32 hexadecimal digits in groups of 8, 4, 4, 4 and 12, with four
    // dashes at positions 8, 13, 18 and 23.
    EXPECT_EQ(device->size(), 36u);
    EXPECT_EQ(device->at(14), '4'); // version 4
    // Position 19 holds the variant, whose two top bits are 10 in a standard UUID, so the digit is
    // 8, 9, a or b.
    EXPECT_NE(std::string("89ab").find(device->at(19)), std::string::npos);
    for (std::size_t i = 0; i < device->size(); ++i) {
        const char c = device->at(i);
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(c, '-');
        else
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << *device;
    }
    // The closing quote is part of the search, so a longer id that merely begins with this one
    // doesn't match.
    const std::string expected = "DeviceId=\"" + *device + "\"";
    int authorised = 0;
    for (const auto& seen : server.requests()) {
        // The requests for the server's name carry no authorization and so no device id.
        if (seen.header("Authorization").empty()) continue;
        ++authorised;
        EXPECT_NE(seen.header("Authorization").find(expected), std::string::npos) << seen.target;
    }
    // Keeps the loop from passing because it found nothing to check.
    EXPECT_EQ(authorised, 3); // two sign-ins and the logout
}

// ---------------------------------------------------------------- card and sign-out

TEST_F(SignIn, CardShowsTheFormOrAsksToSignInFirst) {
    auto anonymous = harness.card(IdentityState::anonymous());
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->title, "Jellyfin / Emby");
    EXPECT_EQ(anonymous->status, "Sign in to Nortavine to connect a media server.");
    EXPECT_TRUE(anonymous->fields.empty());
    EXPECT_TRUE(anonymous->actions.empty());

    // An entry that no longer reads as a session counts as not connected.
    (void)harness.credentials->write(entry_of(first_account()), R"({"server":"x"})");
    // The damaged entry brings back the empty form, so the user can simply connect again.
    auto card = harness.card(first());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->status, "Not connected");
    EXPECT_FALSE(card->connected);
    EXPECT_FALSE(card->waiting);
    EXPECT_FALSE(card->sign_in);
    EXPECT_TRUE(card->actions.empty());
    ASSERT_EQ(card->fields.size(), 3u);
    EXPECT_EQ(card->fields[0], (CardField{"server", "Server address", "", "http://192.168.1.10:8096", false}));
    EXPECT_EQ(card->fields[1], (CardField{"username", "Username", "", "", false}));
    EXPECT_EQ(card->fields[2], (CardField{"password", "Password", "", "", true}));
    // Drawing a card asks the server nothing; it is built from the stored entry alone.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SignIn, SignOutLogsOutWhenItCanAndAlwaysForgetsTheSession) {
    // Stored directly instead of through the form, so the server's log holds no sign-in.
    harness.store_session(first_account(), session_for(server.address()));
    // A profile disconnects the session of its whole account, as the missing entry below shows.
    auto done = harness.action(first_profile(), "disconnect");
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, "Media server disconnected.");
    auto logout = server.requests_to("/Sessions/Logout");
    ASSERT_EQ(logout.size(), 1u);
    EXPECT_EQ(logout[0].method, "POST");
    EXPECT_EQ(logout[0].body, "{}");
    // The logout is authorised with the session's token, so the entry has to be read before it is
    // removed.
    EXPECT_TRUE(logout[0].header("Authorization").ends_with(R"(, Token="tok3n5ecret")"));
    EXPECT_EQ(harness.stored(entry_of(first_account())), std::nullopt);

    // Nothing stored: no request, the same answer.
    server.clear_log();
    done = harness.action(first(), "disconnect");
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, "Media server disconnected.");
    EXPECT_TRUE(server.requests_to("/Sessions/Logout").empty());

    // A server that cannot be reached does not keep the session.
    harness.store_session(first_account(), session_for(unreachable_address()));
    done = harness.action(first(), "disconnect");
    ASSERT_TRUE(done);
    EXPECT_EQ(harness.stored(entry_of(first_account())), std::nullopt);
}

TEST_F(SignIn, SignOutRefusals) {
    harness.store_session(first_account(), session_for(server.address()));
    auto unknown = harness.action(first(), "test");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error(), make_request_error("Unknown action."));
    auto anonymous = harness.action(IdentityState::anonymous(), "disconnect");
    ASSERT_FALSE(anonymous);
    EXPECT_EQ(anonymous.error(), make_request_error("Not signed in."));

    // When the entry can't be removed, the action reports it instead of claiming to be
    // disconnected, and the session is still there afterwards.
    harness.credentials->failing = true;
    auto failed = harness.action(first(), "disconnect");
    harness.credentials->failing = false;
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), make_service_error(ServiceErrorKind::Failed, "The system credential store isn't available."));
    EXPECT_TRUE(harness.stored(entry_of(first_account())));
}

} // namespace
} // namespace nortavine::media_server_testing
