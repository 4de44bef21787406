// The website calls against a scripted website on 127.0.0.1: what each sends, how a failed call
// becomes the user's sentence, where the session token may go and where it never goes.
#include "api/calls.hpp"

#include "local_server.hpp"
#include "log_capture.hpp"
#include "scripted_server.hpp"

#include "nortavine/runtime/wait.hpp"

#include <httplib.h>

#include <gtest/gtest.h>

#include <mutex>

namespace nortavine::norta_account::api_tests {
namespace {

using testing_support::ScriptedReply;
using testing_support::ScriptedServer;

// Scripts the website's answers, runs each client call to its end, then checks both what the call
// returned and what reached the server. In the fixture tests a reply is put into website_ first,
// an endpoint is built from that server's address, and run() turns the call's Task into a plain
// result. Failures pass through website_error_text, so the tests compare the sentence a user would
// read. kToken stands for the session token throughout: it is looked for in request headers, and
// the tests of refused and redirected calls also search the captured log for it.
const std::string kToken = "secret-token-4711";

// GoogleTest builds a new fixture for each test, so website_.requests() starts empty and holds
// that test's calls alone. website_ is declared after runtime_ and is therefore destroyed before
// it.
class WebsiteCalls : public ::testing::Test {
protected:
    template <class T>
    T run(Task<T> task) {
        // Gives back the task's own result, so a test goes on to its checks after the call has
        // finished; the task is moved because run() takes it over.
        return wait_for_task(runtime_->handle(), std::move(task));
    }
    WebsiteEndpoint endpoint() const { return website_endpoint(website_.address()); }
    // Puts the route into the query unescaped: target("/sync") gives
    // "/account/api.php?route=/sync". Replies are registered and requests compared in this same
    // form.
    std::string target(std::string_view route) const { return "/account/api.php?route=" + std::string(route); }

    std::unique_ptr<Runtime> runtime_ = *Runtime::start(RuntimeOptions{1, 1});
    ScriptedServer website_;
};

TEST_F(WebsiteCalls, WhatEachCallSends) {
    // Each body must be one that its call can read, because the results are asserted below. A poll
    // answered with pending true counts as a successful call.
    website_.serve("POST " + target("/devices/start"), R"({"deviceCode":"d1","userCode":"abcdef12","expiresIn":600,"interval":5})");
    website_.serve("POST " + target("/devices/poll"), R"({"pending":true})");
    website_.serve("GET " + target("/auth/me"), R"({"user":{"id":"u","email":"e","name":"n"}})");
    website_.serve("GET " + target("/sync"), R"({"records":[]})");
    website_.serve("POST " + target("/sync"), "{}");
    website_.serve("POST " + target("/auth/logout"), "{}");

    ASSERT_TRUE(run(start_website_pairing(endpoint())));
    ASSERT_TRUE(run(poll_website_pairing(endpoint(), "d1")));
    ASSERT_TRUE(run(fetch_website_user(endpoint(), kToken)));
    ASSERT_TRUE(run(fetch_website_snapshot(endpoint(), kToken)));
    std::vector<Change> changes(1);
    changes[0].key = "profiles/r/progress/tt1";
    changes[0].modified = 12;
    // nlohmann::json keeps object members sorted by name, so videoId, duration, id goes out as
    // duration, id, videoId, the order in the expected body. The null duration is sent as null and
    // not dropped.
    changes[0].value = nlohmann::json::parse(R"({"videoId":"tt1","duration":null,"id":"tt1"})");
    ASSERT_TRUE(run(upload_website_changes(endpoint(), kToken, changes)));
    run(sign_out_website_session(endpoint(), kToken));

    struct Sent {
        std::string method;
        std::string route;
        std::string body; // "" for none
        bool bearer;
    };
    const Sent expected[] = {
        {"POST", "/devices/start", R"({"name":"Nortavine Linux"})", false},
        {"POST", "/devices/poll", R"({"deviceCode":"d1"})", false},
        {"GET", "/auth/me", "", true},
        {"GET", "/sync", "", true},
        {"POST", "/sync",
         R"({"changes":[{"key":"profiles/r/progress/tt1","modified":12,"value":{"duration":null,"id":"tt1","videoId":"tt1"}}]})",
         true},
        {"POST", "/auth/logout", "{}", false},
    };
    const auto seen = website_.requests();
    // Stops the test before the loop indexes expected with i. It also makes a repeated or
    // additional request a failure.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(expected[i].route);
        EXPECT_EQ(seen[i].method, expected[i].method);
        EXPECT_EQ(seen[i].target, target(expected[i].route)) << "the route goes into the query as written";
        EXPECT_EQ(seen[i].body, expected[i].body);
        // The GET rows have no body and so expect no content type, while logout sends an empty
        // JSON object and is labelled as JSON.
        EXPECT_EQ(seen[i].header("Content-Type"), expected[i].body.empty() ? "" : "application/json");
        // Logout is expected to carry the token as well, whatever the bearer value of its row.
        const bool bearer = expected[i].bearer || expected[i].route == "/auth/logout";
        EXPECT_EQ(seen[i].header("Authorization"), bearer ? "Bearer " + kToken : "");
        // The agent text is written out here, so a change to what the client sends needs the same
        // change in this line.
        EXPECT_EQ(seen[i].header("User-Agent"), "Nortavine/0.1.6");
    }
}

TEST_F(WebsiteCalls, FailuresBecomeSentences) {
    struct Case {
        ScriptedReply reply;
        std::string_view text;
    };
    // Rows with an error status are decided by the status, since their body is the same. 402 and
    // 404 have no sentence of their own and share the one for 500. The last two rows have status
    // 200 and fail in the reading: a numeric id, then an empty body.
    const Case cases[] = {
        {{401, "{}"}, kSessionRevokedText},  {{403, "{}"}, kSessionRevokedText}, {{410, "{}"}, kCodeExpiredText},
        {{429, "{}"}, kTooManyRequestsText}, {{402, "{}"}, kUnreachableText},    {{404, "{}"}, kUnreachableText},
        {{500, "{}"}, kUnreachableText},     {{503, "{}"}, kUnreachableText},
        {{200, R"({"user":{"id":1,"email":"e","name":"n"}})"}, kIncompleteReplyText},
        {{200, ""}, kIncompleteReplyText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.status);
        // The target is the same in each pass, so a case depends on the newest scripted reply
        // being the one its request gets.
        website_.serve("GET " + target("/auth/me"), c.reply);
        auto user = run(fetch_website_user(endpoint(), kToken));
        ASSERT_FALSE(user);
        const ServiceError error = website_error_text(user.error());
        EXPECT_EQ(error.message, c.text);
        // Even a revoked session is reported as transient and Unavailable, so among the fields
        // checked here the message alone tells it from an outage.
        EXPECT_TRUE(error.transient);
        EXPECT_EQ(error.kind, ServiceErrorKind::Unavailable);
    }
    // Here no status arrives at all, and the user still reads the same sentence as for a 500.
    auto nobody = run(fetch_website_user(website_endpoint(testing_support::unreachable_address()), kToken));
    ASSERT_FALSE(nobody);
    EXPECT_EQ(website_error_text(nobody.error()).message, kUnreachableText);
}

TEST_F(WebsiteCalls, UploadNeedsOneJsonValueBack) {
    struct Case {
        std::string body;
        bool done;
    };
    // The value's type does not matter, so "[1]" passes. White space after it is fine, but a
    // second value, as in "{} {}", makes the reply incomplete.
    for (const Case& c : {Case{"", false}, Case{"{} {}", false}, Case{"{}\n\n", true}, Case{"[1]", true}}) {
        SCOPED_TRACE(c.body);
        website_.serve("POST " + target("/sync"), c.body);
        auto sent = run(upload_website_changes(endpoint(), kToken, {}));
        EXPECT_EQ(sent.has_value(), c.done);
        if (!sent) {
            EXPECT_EQ(website_error_text(sent.error()).message, kIncompleteReplyText);
        }
    }
    // An empty change list is still sent, as an empty array; back() is the request of the last
    // pass.
    EXPECT_EQ(website_.requests().back().body, R"({"changes":[]})");
}

TEST(WebsiteOrigin, TokenGoesOnlyToHttpsOrThisMachine) {
    struct Case {
        std::string origin;
        bool allowed;
        std::string host_name;
    };
    // Plain http is accepted for the literal loopback addresses alone: localhost is refused, and
    // so is a longer host name that merely begins with the loopback digits. The scheme may be in
    // capitals and a closing slash is dropped, but a user name or a query in the origin refuses it
    // even with https.
    const Case cases[] = {
        {"https://www.nortavine.com", true, "www.nortavine.com"},
        {"https://www.nortavine.com/", true, "www.nortavine.com"},
        {"HTTPS://example.org:8443", true, "example.org:8443"},
        {"http://127.0.0.1:8080", true, "127.0.0.1:8080"},
        {"http://[::1]:8080", true, "[::1]:8080"},
        {"http://example.org", false, "example.org"},
        {"http://localhost:8080", false, "localhost:8080"},
        {"http://127.0.0.2", false, "127.0.0.2"},
        {"http://127.0.0.1.evil.org", false, "127.0.0.1.evil.org"},
        {"https://user:pw@example.org", false, "user:pw@example.org"},
        {"https://example.org?x=1", false, "example.org?x=1"},
        {"ftp://example.org", false, "example.org"},
        {"https://", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.origin);
        const WebsiteEndpoint endpoint = website_endpoint(c.origin);
        EXPECT_EQ(endpoint.allowed, c.allowed);
        // host_name is compared for allowed origins alone, so the text in the refused rows does
        // not affect the result.
        if (c.allowed) {
            EXPECT_EQ(endpoint.host_name, c.host_name);
        }
    }
}

TEST_F(WebsiteCalls, RefusedOriginGetsNothing) {
    // The same server, named so that it counts as a plain-http website elsewhere.
    const std::string local_name = "http://localhost:" + website_.address().substr(website_.address().rfind(':') + 1);
    // Has to exist before the call, or lines written during it would be missed by the search
    // below.
    testing_support::LogCapture log;
    auto user = run(fetch_website_user(website_endpoint(local_name), kToken));
    ASSERT_FALSE(user);
    EXPECT_EQ(website_error_text(user.error()).message, kUnreachableText);
    EXPECT_TRUE(website_.requests().empty()) << "nothing, and surely not the token, was sent";
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST_F(WebsiteCalls, ARedirectToAnotherHostIsNotFollowed) {
    // Another origin (another port) that records what reaches it.
    testing_support::LocalServer elsewhere;
    // The handler runs on a thread of the HTTP server while the test body reads the list, so both
    // take this lock.
    std::mutex lock;
    std::vector<std::string> authorizations;
    // Answers with a readable snapshot on purpose: if the redirect were followed, the call would
    // succeed and the check below would fail. A request without the header adds an empty string,
    // so the list shows any visit, with or without the token.
    elsewhere.server().Get("/sync", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard guard(lock);
        authorizations.push_back(request.get_header_value("Authorization"));
        response.set_content(R"({"records":[]})", "application/json");
    });
    elsewhere.server().set_keep_alive_max_count(1);
    elsewhere.start();
    testing_support::LocalServer website;
    const std::string away = elsewhere.url("/sync");
    website.server().Get("/account/api.php", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(away);
    });
    website.server().set_keep_alive_max_count(1);
    website.start();

    testing_support::LogCapture log;
    auto snapshot = run(fetch_website_snapshot(website_endpoint(website.url()), kToken));
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(authorizations.empty()) << "the other host was asked";
    }
    // The redirect reply itself counts as a failed call and gets the general sentence for an
    // unreachable website.
    ASSERT_FALSE(snapshot) << "another host's reply was taken for the website's";
    EXPECT_EQ(website_error_text(snapshot.error()).message, kUnreachableText);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

} // namespace
} // namespace nortavine::norta_account::api_tests
