// The Trakt frame: the stored records, token replies, when tokens are refreshed, one refresh at
// a time per scope, and the authorized GET with its errors.
#include "test_support.hpp"

#include "nortavine/network/http.hpp"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using namespace nortavine;
using namespace nortavine::trakt;
using namespace nortavine::trakt_testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A fixed "now" for the functions that take the time as an argument. The service tests further
// down go through unix_now() and need expiries relative to the real clock.
constexpr std::int64_t kNow = 1'700'000'000;

// The expiry is created_at + expires_in, so 1000 + 86400 gives 87400. A missing or non-integer
// created_at counts as now, and a missing expires_in as 0. Only the two tokens are required:
// without either as a string the whole reply is refused. The username is the caller's, not the
// reply's.
TEST(TraktRecords, TokenRepliesBecomeTokens) {
    struct Case {
        const char* name;
        const char* reply;
        std::optional<Tokens> expected;
    };
    const Case cases[] = {
        {"created_at and expires_in", R"({"access_token":"a","refresh_token":"r","created_at":1000,"expires_in":86400})",
         Tokens{"a", "r", 87'400, "bob", 86'400}},
        {"no created_at: now", R"({"access_token":"a","refresh_token":"r","expires_in":600})",
         Tokens{"a", "r", kNow + 600, "bob", 600}},
        {"no expires_in: expired at once", R"({"access_token":"a","refresh_token":"r","created_at":1000})",
         Tokens{"a", "r", 1000, "bob", 0}},
        {"created_at not an integer", R"({"access_token":"a","refresh_token":"r","created_at":"x","expires_in":5})",
         Tokens{"a", "r", kNow + 5, "bob", 5}},
        {"no refresh token", R"({"access_token":"a","expires_in":600})", std::nullopt},
        {"access token not a string", R"({"access_token":5,"refresh_token":"r"})", std::nullopt},
        {"not an object", R"([1])", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens_from_reply(json_of(c.reply), "bob", kNow), c.expected) << c.name;
}

// username and lifetime may be absent, which reads as an empty name and no lifetime. expires_at
// must be there as a number, since without it nobody could tell whether the tokens still hold.
TEST(TraktRecords, StoredValuesReadStrictlyAndOldOnesStillRead) {
    struct Case {
        const char* name;
        const char* text;
        std::optional<Tokens> expected;
    };
    const Case cases[] = {
        {"without username or lifetime", R"({"access":"a","refresh":"r","expires_at":5})", Tokens{"a", "r", 5, "", {}}},
        {"full", R"({"access":"a","refresh":"r","expires_at":5,"username":"u","lifetime":86400})",
         Tokens{"a", "r", 5, "u", 86'400}},
        {"without expires_at", R"({"access":"a","refresh":"r","username":"u"})", std::nullopt},
        {"expires_at as text", R"({"access":"a","refresh":"r","expires_at":"5"})", std::nullopt},
        {"not JSON", "access=a", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens_from_text(c.text), c.expected) << c.name;

    const Tokens tokens{"a", "r", 99, "u", 7200};
    EXPECT_EQ(tokens_from_text(tokens_text(tokens)), tokens);
    // Pins the exact text as well as the round trip: a renamed key would still survive the round
    // trip, but entries already in a credential store would no longer read.
    EXPECT_EQ(tokens_text(tokens), R"({"access":"a","refresh":"r","expires_at":99,"username":"u","lifetime":7200})");
    EXPECT_EQ(client_from_text(client_text(Client{"id", "secret"})), (Client{"id", "secret"}));
    EXPECT_EQ(client_from_text(R"({"id":"x"})"), std::nullopt);
}

// With a lifetime, a refresh is due once less than a quarter is left: for 86400 s that is 21600 s,
// where exactly 6 h is not yet due and 21599 s is. Without one, it is due at a day or less, so
// here the boundary itself, 86400 s, counts as due. A lifetime of 0 must not use the quarter rule,
// which would call a day left not due.
TEST(TraktRecords, RefreshIsDueByAQuarterOfTheLifetimeOrTheOldDayRule) {
    struct Case {
        const char* name;
        std::int64_t left;
        std::optional<std::int64_t> lifetime;
        bool due;
    };
    const Case cases[] = {
        {"24 h token, 7 h left", 7 * 3600, 86'400, false},
        {"24 h token, 5 h left", 5 * 3600, 86'400, true},
        {"24 h token, exactly a quarter left", 6 * 3600, 86'400, false},
        {"24 h token, a second under a quarter", 6 * 3600 - 1, 86'400, true},
        {"expired with a lifetime", -10, 86'400, true},
        {"expiring now", 0, 86'400, true},
        {"90 day token, 30 days left", 30 * 86'400, 90 * 86'400, false},
        {"old value, 86 401 s left", 86'401, std::nullopt, false},
        {"old value, 86 400 s left", 86'400, std::nullopt, true},
        {"old value, expired", -1, std::nullopt, true},
        {"zero lifetime falls back to the day rule", 86'400, 0, true},
    };
    for (const auto& c : cases) {
        // `left` is relative, so the expiry is placed that many seconds from kNow; negative values
        // lie in the past.
        const Tokens tokens{"a", "r", kNow + c.left, "", c.lifetime};
        EXPECT_EQ(refresh_due(tokens, kNow), c.due) << c.name;
    }
}

TEST(TraktRecords, EntryNamesAndHeaders) {
    // current_tokens relies on this: no entry name means no tokens and no refresh.
    EXPECT_EQ(trakt_token_entry(IdentityState::anonymous()), std::nullopt);
    // The account without a profile ends in "default" and a profile in its own id, so each scope
    // has tokens of its own under one account.
    EXPECT_EQ(trakt_token_entry(master()), "trakt-token:" + fmt_account_id(master_account()) + ":default");
    EXPECT_EQ(trakt_token_entry(master_profile()),
              "trakt-token:" + fmt_account_id(master_account()) + ":" + fmt_account_id(ProfileId{0x5, 0x6}));
    // The client secret must not show up in the headers; only the id is sent.
    EXPECT_EQ(trakt_headers(Client{"id", "s"}),
              (Headers{{"trakt-api-version", "2"}, {"trakt-api-key", "id"}}));
    EXPECT_EQ(trakt_headers(Client{"id", "s"}, "tok"),
              (Headers{{"trakt-api-version", "2"}, {"trakt-api-key", "id"}, {"Authorization", "Bearer tok"}}));
}

// Elements reach the sink before the end of the reply is known, so a broken reply can still have
// delivered some: "[1, 2" hands over 1 and 2 and then fails. Whitespace after the list is
// accepted, a second value is not.
TEST(TraktRecords, ArrayRepliesAreReadOneElementAtATimeAndStrictly) {
    struct Case {
        std::string text;
        std::vector<std::string> elements; // each element as JSON text, in order
        std::string failure;               // empty: read
    };
    // 600 lists inside each other. The reader has to give up on depth before the first element is
    // complete, so the sink sees nothing.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    const Case cases[] = {
        {R"([{"a":[1,{"b":null}]}, 2, "x", [true], {}])" "\n ", {R"({"a":[1,{"b":null}]})", "2", R"("x")", "[true]", "{}"}, ""},
        {"[]", {}, ""},
        {R"([{"a":1,"b":{"c":1,"c":2},"a":3}])", {R"({"a":3,"b":{"c":2}})"}, ""}, // a repeated key: the last wins
        {R"({"not":"a list"})", {}, "the reply is not a list"},
        {"42", {}, "the reply is not a list"},
        {"[1] [2]", {"1"}, "the reply is not valid JSON"},
        {"[1, 2", {"1", "2"}, "the reply is not valid JSON"},
        {deep, {}, "the reply is nested too deeply"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        // Dumped inside the call, so the test does not depend on the element living on after the
        // sink returns.
        ElementSink each = [&seen](Json& element) { seen.push_back(element.dump()); };
        auto read = read_json_array(c.text, each);
        EXPECT_EQ(read.has_value(), c.failure.empty()) << c.text.substr(0, 40);
        // Only a failed result has an error to read; on a success error() would be undefined
        // behaviour.
        if (!read) {
            EXPECT_EQ(read.error(), c.failure) << c.text.substr(0, 40);
        }
        // Compared for failures too, because what was delivered before the error is part of the
        // behaviour a sink has to cope with.
        EXPECT_EQ(seen, c.elements) << c.text.substr(0, 40);
    }
}

TEST(TraktRecords, TitleRecordsNeedAnImdbIdAndATitle) {
    struct Case {
        const char* object;
        std::optional<MediaRef> expected;
    };
    const Case cases[] = {
        {R"({"title":"Heat","year":1995,"ids":{"imdb":"tt0113277"}})",
         MediaRef{MediaId{MediaIdKind::Imdb, "tt0113277"}, "Heat", "1995", poster("tt0113277"), MediaKind::Movie}},
        {R"({"title":"Old","year":-5,"ids":{"imdb":"tt1"}})",
         MediaRef{MediaId{MediaIdKind::Imdb, "tt1"}, "Old", "-5", poster("tt1"), MediaKind::Movie}},
        {R"({"title":"Half","year":2019.5,"ids":{"imdb":"tt2"}})",
         MediaRef{MediaId{MediaIdKind::Imdb, "tt2"}, "Half", std::nullopt, poster("tt2"), MediaKind::Movie}},
        {R"({"title":"Bare tt","ids":{"imdb":"tt"}})", std::nullopt},
        {R"({"title":"Person","ids":{"imdb":"nm0000123"}})", std::nullopt},
        {R"({"title":"No id","ids":{"tmdb":5}})", std::nullopt},
        {R"({"ids":{"imdb":"tt3"}})", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trakt_title_ref(json_of(c.object), MediaKind::Movie, kPosters), c.expected) << c.object;
}

class Refresh : public ::testing::Test {
protected:
    // current_tokens is handed its keys directly below; the stored ones are for the tests that go
    // through get_list, which loads them itself.
    Refresh() { harness.save_keys(); }
    std::optional<Tokens> current(IdentityState who) {
        return harness.run(harness.service()->current_tokens(std::move(who), Client{"client-1", "secret-1"}));
    }
    // Declared before the harness, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the server outlives the harness.
    FakeTrakt trakt;
    Harness harness{trakt};
};

TEST_F(Refresh, ADayTokenIsUsedWithSevenHoursLeftAndRefreshedWithFive) {
    // created_at comes from the real clock because the service measures against unix_now();
    // counted from kNow, the new tokens would have expired long ago.
    trakt.serve("POST /oauth/token",
                R"({"access_token":"access-2","refresh_token":"refresh-2","created_at":)" +
                    std::to_string(unix_now()) + R"(,"expires_in":86400})");
    // A quarter of a day is 6 h, so 7 h left must cause no request at all and 5 h left exactly
    // one.
    const Tokens seven = tokens_expiring_in(7h);
    harness.save_tokens(master(), seven);
    EXPECT_EQ(current(master()), seven);
    EXPECT_EQ(trakt.hits("POST /oauth/token"), 0);

    harness.save_tokens(master(), tokens_expiring_in(5h));
    auto fresh = current(master());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->access, "access-2");
    EXPECT_EQ(fresh->username, "alice"); // kept from the stored value
    // Stored with the tokens, since the next decision about a refresh takes its quarter from it.
    EXPECT_EQ(fresh->lifetime, 86'400);
    // What the caller got must also be what is stored: the next call starts from the store, and
    // the old refresh token has been used up.
    EXPECT_EQ(harness.stored_tokens(master()), fresh);

    const auto sent = trakt.requests("POST /oauth/token");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(canonical_json(sent[0].body), canonical_json(R"({"refresh_token":"refresh-1","client_id":"client-1",
        "client_secret":"secret-1","redirect_uri":"urn:ietf:wg:oauth:2.0:oob","grant_type":"refresh_token"})"));
    // The refresh proves itself with the keys and the refresh token in its body; the old access
    // token is not sent along.
    EXPECT_EQ(sent[0].header("Authorization"), "");
    EXPECT_EQ(sent[0].header("trakt-api-key"), "client-1");
    EXPECT_EQ(sent[0].header("trakt-api-version"), "2");
}

TEST_F(Refresh, ExpiredTokensAreRefreshedAndARefusedRefreshLeavesThemStored) {
    // No lifetime here, so the day rule applies; being a minute past the expiry also rules out
    // falling back on the old tokens.
    const Tokens expired = tokens_expiring_in(-60s, std::nullopt);
    harness.save_tokens(master(), expired);
    trakt.serve("POST /oauth/token", R"({"error":"invalid_grant"})", 401);
    EXPECT_EQ(current(master()), std::nullopt);
    // A refusal must not delete the entry: the stored refresh token is what the next attempt
    // needs.
    EXPECT_EQ(harness.stored_tokens(master()), expired);
    // The next use tries again, and the authorized GET then asks the user to connect.
    auto listed = harness.run(harness.service()->get_list(master(), "/sync/watchlist/movies/added"));
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error(), make_request_error("Connect Trakt first."));
    // One refresh from each of the two uses. The GET itself was never sent, as get_each stops when
    // it has no tokens.
    EXPECT_EQ(trakt.hits("POST /oauth/token"), 2);
}

// 5 h of 24 left is under the quarter, so a refresh is due, but the access token still works. The
// 503 therefore stays hidden from the caller.
TEST_F(Refresh, AFailedEarlyRefreshKeepsUsingTokensThatStillHold) {
    const Tokens early = tokens_expiring_in(5h);
    harness.save_tokens(master(), early);
    trakt.serve("POST /oauth/token", R"({"error":"server"})", 503);
    EXPECT_EQ(current(master()), early);
    EXPECT_EQ(harness.stored_tokens(master()), early);
    EXPECT_EQ(current(master()), early); // and the next use tries the refresh again
    // A failed refresh is not remembered, so each of the two calls made its own attempt.
    EXPECT_EQ(trakt.hits("POST /oauth/token"), 2);
}

TEST_F(Refresh, ConcurrentCallersShareOneRefreshOfTheirEntry) {
    // Refresh tokens are single-use: a second refresh with the same one is refused.
    trakt.script("POST /oauth/token",
                 {Reply{200, R"({"access_token":"access-2","refresh_token":"refresh-2","expires_in":86400})"},
                  Reply{401, R"({"error":"invalid_grant"})"}});
    // Held before the first caller starts, so that its refresh stays in flight until the second
    // caller has joined it.
    trakt.hold("POST /oauth/token");
    harness.save_tokens(master(), tokens_expiring_in(1h));
    const std::string entry = *trakt_token_entry(master());
    const Client client{"client-1", "secret-1"};

    auto first = harness.start(harness.service()->current_tokens(master(), client));
    // Once the request has arrived, the first caller is certain to lead the flight; starting the
    // second earlier would leave the roles to chance.
    ASSERT_TRUE(trakt.wait_for("POST /oauth/token", 1));
    auto second = harness.start(harness.service()->current_tokens(master(), client));
    // Releasing before the second caller waits would let it arrive late, find the refreshed tokens
    // in the store and pass without sharing anything.
    ASSERT_TRUE(eventually([&] { return harness.service()->refresh_waiters(entry) == 1; }));
    trakt.release();

    auto a = first->get_future().get();
    auto b = second->get_future().get();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->access, "access-2");
    EXPECT_EQ(b->access, "access-2");
    // Had the second caller refreshed for itself, it would have used the scripted 401 and this
    // count would be 2.
    EXPECT_EQ(trakt.hits("POST /oauth/token"), 1);
    EXPECT_EQ(harness.service()->refresh_waiters(entry), 0u);
    // Another scope is never held up by this one: it has an entry of its own.
    harness.save_tokens(master_profile(), tokens_expiring_in(10h));
    // 10 h left is above the quarter, so these tokens come back as stored, without a request.
    EXPECT_EQ(current(master_profile())->access, "access-1");
}

class AuthorizedGet : public ::testing::Test {
protected:
    ServiceResult<std::vector<Json>> get(std::optional<IdentityState> who, std::string path = "/movies/trending") {
        return harness.run(harness.service()->get_list(std::move(who), std::move(path)));
    }
    FakeTrakt trakt;
    Harness harness{trakt};
};

TEST_F(AuthorizedGet, KeysAndTokensDecideWhatIsSent) {
    trakt.serve("GET /movies/trending", R"([{"a":1}, {"b":2}])");
    // Without keys both calls fail alike, with an identity or not, because the keys are looked at
    // before the tokens.
    EXPECT_EQ(get(master()).error(), make_request_error("Trakt isn't set up."));
    EXPECT_EQ(get(std::nullopt).error(), make_request_error("Trakt isn't set up."));
    harness.save_keys();
    // Two ways to have no tokens end in the same message: the anonymous identity has no entry at
    // all, the master account has one with nothing stored under it.
    EXPECT_EQ(get(IdentityState::anonymous()).error(), make_request_error("Connect Trakt first."));
    EXPECT_EQ(get(master()).error(), make_request_error("Connect Trakt first."));
    auto anonymous = get(std::nullopt);
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->size(), 2u);
    harness.save_tokens(master(), tokens_expiring_in(20h));
    ASSERT_TRUE(get(master()));
    const auto sent = trakt.requests("GET /movies/trending");
    // Of the six calls only two reach the server: the one without an identity and the one with
    // stored tokens. The four others fail before anything is sent.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].header("Authorization"), "");
    EXPECT_EQ(sent[1].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(sent[1].header("trakt-api-key"), "client-1");
}

// The kind tells what went wrong and `transient` whether trying again may help. A 200 with an
// unusable body is Invalid and final, a 404 is NotFound and final, while 500 and 401 count as
// Unavailable for now.
TEST_F(AuthorizedGet, FailuresAreClassifiedAndCarryNoAddressOrToken) {
    harness.save_keys();
    // A token text that could not turn up in a message by accident, so the search for it below
    // means something. With 20 h left no refresh replaces it.
    harness.save_tokens(master(), tokens_expiring_in(20h, 86'400, "secret-access-token"));
    struct Case {
        const char* body;
        int status;
        ServiceErrorKind kind;
        bool transient;
    };
    const Case cases[] = {
        {R"({"not":"a list"})", 200, ServiceErrorKind::Invalid, false},
        {"[1,2] trailing", 200, ServiceErrorKind::Invalid, false},
        {"{}", 404, ServiceErrorKind::NotFound, false},
        {"{}", 500, ServiceErrorKind::Unavailable, true},
        {"{}", 401, ServiceErrorKind::Unavailable, true},
    };
    for (const auto& c : cases) {
        trakt.serve("GET /sync/watchlist/movies/added", c.body, c.status);
        auto answer = get(master(), "/sync/watchlist/movies/added?page=1&limit=40");
        ASSERT_FALSE(answer) << c.body;
        EXPECT_EQ(answer.error().kind, c.kind) << c.body;
        EXPECT_EQ(answer.error().transient, c.transient) << c.body;
        EXPECT_THAT(answer.error().message, Not(HasSubstr("127.0.0.1")));
        EXPECT_THAT(answer.error().message, Not(HasSubstr("secret-access-token")));
    }
    auto refused = get(std::nullopt, "/x");
    // Checks the fake server's own address, for a request that carries no token.
    EXPECT_THAT(refused.error().message, Not(HasSubstr(trakt.address())));
}

// The watched history may take far longer than the HTTP client's total time-out to arrive; its
// request ends only when the reply stops coming. Other lists keep the total time-out.
TEST_F(AuthorizedGet, TheHistoryReplyMayOutlastTheTotalTimeOutWhileItKeepsComing) {
    httplib::Server slow;
    slow.Get("/sync/watched/movies", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& sink) {
            // Eight pieces at 100 ms each take about 800 ms, well over the 300 ms total time-out,
            // while no single gap comes near it.
            for (std::string_view piece : {"[1", ",2", ",3", ",4", ",5", ",6", ",7", "]"}) {
                std::this_thread::sleep_for(100ms);
                // A failed write means the client has gone, as happens when the list request times
                // out; returning false ends the reply there.
                if (!sink.write(piece.data(), piece.size())) return false;
            }
            sink.done();
            return true;
        });
    });
    // Binding before the thread starts makes the port known for the URL, and a failed bind can end
    // the test while there is no thread to join yet.
    const int port = slow.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&slow] { slow.listen_after_bind(); });
    HttpClientOptions options;
    options.total_timeout = 300ms;
    auto impatient = HttpClient::create(options);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/sync/watched/movies";
    std::optional<std::expected<HttpResponse, NetworkError>> history, list;
    // A plain check instead of an ASSERT: returning from here would destroy a thread that was not
    // joined, which ends the whole process. The assertions wait until after the join.
    if (impatient) {
        history = harness.run((*impatient)->send(json_array_request(url, {}, kHistoryReply)));
        // Same client, address and slow reply as above; only the limits differ, so the different
        // results can come from nothing else.
        list = harness.run((*impatient)->send(json_array_request(url, {}, kListReply)));
        (*impatient)->shutdown();
    }
    // listen_after_bind returns only once the server is stopped, so the join would hang without
    // this.
    slow.stop();
    serving.join();
    ASSERT_TRUE(impatient);
    // `history` is set whenever the client was created, which the line above has just asserted;
    // the inner result is the one under test.
    ASSERT_TRUE(*history) << fmt_network_error(history->error());
    EXPECT_EQ((*history)->body, "[1,2,3,4,5,6,7]");
    ASSERT_FALSE(*list);
    // The exact error matters: a broken connection or a bad reply would also fail, but would not
    // show that the total time-out applied.
    EXPECT_EQ(list->error(), NetworkError::timeout());
}

} // namespace
