// The MDBList card: the one key of the installation, checked with MDBList before it is kept,
// never shown once saved, changed only by whoever may change shared keys, and never written
// into a log line or an error text.
#include "mdblist_harness.hpp"

#include "credential_checks.hpp"
#include "log_capture.hpp"

#include "nortavine/host/sign_in.hpp"

#include <gtest/gtest.h>

namespace nortavine::mdblist_testing {
namespace {

using testing_support::master;
using testing_support::master_profile;
using testing_support::user;

// Errors are compared whole, so kind and transient flag have to match as well as the text.
const ServiceError kRefused = make_request_error(std::string(kSharedSettingsRefused));
// Spelled out here instead of taken from the module's constant, so a change of the wording shows
// up as a failure. It is expected for a failing store and for a missing one alike.
const ServiceError kStoreUnavailable{"The system credential store isn't available.", false, ServiceErrorKind::Failed};

// Follows one key through its life: not connected, saved by the master account, seen by an
// ordinary user, removed, and removed once more.
TEST(MdblistCard, ShowsWhetherAKeyIsStoredNeverTheKey) {
    Harness h;
    const ConnectionCard fresh = h.run(h.card->card(user())).value();
    EXPECT_EQ(fresh.title, "MDBList");
    EXPECT_EQ(fresh.description, "Shows your MDBList lists as rows. Find your API key at mdblist.com under Preferences. "
                                 "It is kept in your system's credential store.");
    EXPECT_EQ(fresh.status, "Not connected");
    EXPECT_EQ(fresh.fields, (std::vector<CardField>{{"key", "API key", "", "Paste your MDBList key", true}}));
    EXPECT_TRUE(fresh.actions.empty());
    EXPECT_FALSE(fresh.connected);
    EXPECT_FALSE(fresh.sign_in);

    h.api.serve("GET /user", R"({"user_id": 1})");
    // The unrelated field comes first to show that the key is found by name, and the key is
    // wrapped in blanks, a tab and a line break that must not reach MDBList or the store.
    ASSERT_EQ(h.run(h.card->submit(master(), {{"other", "x"}, {"key", " \t s3cr&t+key \n"}})), "MDBList connected.");
    // Compares the whole list of requests, so it also shows that drawing the card earlier sent
    // nothing to the API.
    EXPECT_EQ(h.api.targets(), std::vector<std::string>{"/user?apikey=s3cr%26t%2Bkey"}) << "checked trimmed and encoded";
    // The store holds the raw key; the percent encoding belongs to the address alone.
    EXPECT_EQ(h.store->peek(kEntry), "s3cr&t+key");

    // Every account sees the one key.
    const ConnectionCard saved = h.run(h.card->card(user())).value();
    EXPECT_EQ(saved.status, "Connected");
    EXPECT_TRUE(saved.connected);
    EXPECT_EQ(saved.fields, (std::vector<CardField>{{"key", "API key", "", "Saved (enter a new one to replace)", true}}));
    EXPECT_EQ(saved.actions, (std::vector<CardAction>{{"remove", "Remove key", false}}));

    EXPECT_EQ(h.run(h.card->action(master(), "remove")), "MDBList key removed.");
    EXPECT_EQ(h.store->peek(kEntry), std::nullopt);
    EXPECT_FALSE(h.run(h.card->card(master())).value().connected);
    EXPECT_EQ(h.run(h.card->action(master(), "remove")), "MDBList key removed.") << "nothing to remove is done too";
}

// The key "old" is the witness: after each failure it must still be in the store.
TEST(MdblistCard, SavingAndRemovingSayWhatHappened) {
    Harness h;
    h.save_key("old");
    struct Case {
        const char* name;
        FieldValues fields;
        ScriptedReply reply;
        ServiceResult<std::string> answer;
    };
    // The first two rows need no scripted reply because they end before a request is made. The
    // bytes C2 A0 are a no-break space in UTF-8, which a trim limited to ASCII would keep and send
    // as a key.
    const std::vector<Case> cases = {
        {"no key field", {{"api", "x"}}, {}, "Nothing to save."},
        {"blank key", {{"key", " \xC2\xA0 "}}, {}, "Nothing to save."},
        {"rejected 401", {{"key", "new"}}, {401, "{}"}, std::unexpected(make_request_error("MDBList rejected that key."))},
        {"rejected 403", {{"key", "new"}}, {403, "{}"}, std::unexpected(make_request_error("MDBList rejected that key."))},
        {"server down", {{"key", "new"}}, {500, "{}"},
         std::unexpected(ServiceError{"the server answered with error 500", true, ServiceErrorKind::Unavailable})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.api.serve("GET /user", c.reply);
        auto answer = h.run(h.card->submit(master(), c.fields));
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(h.store->peek(kEntry), "old") << "a failed check keeps the stored key";
    }
    // Of the five rows, the 401, 403 and 500 ones reach the server and the two with nothing to
    // save do not.
    EXPECT_EQ(h.api.hits("GET /user"), 3) << "nothing to save sends nothing";
    // A status of 200 alone does not prove the key: the body must also parse as JSON, otherwise
    // the submit fails and nothing is written.
    h.api.serve("GET /user", ScriptedReply{200, "<html>", "text/html"});
    const auto unreadable = h.run(h.card->submit(master(), {{"key", "new"}}));
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().kind, ServiceErrorKind::Invalid);
    EXPECT_FALSE(unreadable.error().transient);
    EXPECT_EQ(h.store->peek(kEntry), "old");

    // The master account is used so that the refusal can come from the action name and not from
    // missing permission.
    EXPECT_EQ(h.run(h.card->action(master(), "Remove")).error(), make_request_error("Unknown action."));
    EXPECT_EQ(h.run(h.card->action(master(), "")).error(), make_request_error("Unknown action."));
    EXPECT_EQ(h.store->peek(kEntry), "old");

    // A store that cannot be used: the card shows no key; saving and removing say so.
    h.api.serve("GET /user", "{}");
    // From here the check with MDBList succeeds and the failure arises in the write. The card
    // cannot report it, because loading a key turns a store failure into no key.
    h.store->failing = true;
    EXPECT_FALSE(h.run(h.card->card(master())).value().connected);
    EXPECT_EQ(h.run(h.card->submit(master(), {{"key", "new"}})).error(), kStoreUnavailable);
    EXPECT_EQ(h.run(h.card->action(master(), "remove")).error(), kStoreUnavailable);
    h.store->failing = false;
    // Peeked after the store works again, to show that neither failed call altered the entry.
    EXPECT_EQ(h.store->peek(kEntry), "old");
}

// The second argument makes the harness pass a null store to the module, which differs from a
// store that exists but fails.
TEST(MdblistCard, WithoutAStoreNothingIsKept) {
    Harness h(nullptr, false);
    h.api.serve("GET /user", "{}");
    EXPECT_EQ(h.run(h.card->card(master())).value().status, "Not connected");
    EXPECT_EQ(h.run(h.card->submit(master(), {{"key", "k"}})).error(), kStoreUnavailable);
    EXPECT_EQ(h.run(h.card->action(master(), "remove")).error(), kStoreUnavailable);
    // Without a key the list is empty and not failed, so an installation that does not use MDBList
    // shows no error.
    EXPECT_TRUE(h.run(h.catalogs->list(master())).is_empty());
}

// The key serves every account: nobody signed in, the master account (in any of its profiles)
// and anybody with the settings unlocked may change it; anybody else is refused, nothing
// changes and nothing is sent.
TEST(MdblistCard, OnlyWhoMayChangeSharedKeysChangesIt) {
    struct Case {
        const char* name;
        IdentityState who;
        bool unlocked;
        bool allowed;
    };
    // The last two user rows differ in the unlocked flag, or in the profile, while everything else
    // stays equal; that isolates what grants the permission.
    const Case cases[] = {
        {"nobody signed in", IdentityState::anonymous(), false, true},
        {"master", master(), false, true},
        {"master's profile", master_profile(), false, true},
        {"user", user(), false, false},
        {"user's profile", IdentityState::profile(testing_support::user_account(), ProfileId{7, 8}), false, false},
        {"user with the settings unlocked", user(), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row, since an allowed row deletes the key and the refused rows
        // need a request log that starts empty.
        Harness h;
        h.accounts->unlocked = c.unlocked;
        h.save_key("old");
        h.api.serve("GET /user", "{}");

        const auto saved = h.run(h.card->submit(c.who, {{"key", "new"}}));
        // Runs after the submit, so an allowed row ends with no entry although a new key was just
        // written, and a refused row must still hold "old".
        const auto removed = h.run(h.card->action(c.who, "remove"));
        if (c.allowed) {
            EXPECT_EQ(saved, "MDBList connected.");
            EXPECT_EQ(removed, "MDBList key removed.");
            EXPECT_EQ(h.store->peek(kEntry), std::nullopt);
        } else {
            EXPECT_EQ(saved, std::unexpected(kRefused));
            EXPECT_EQ(removed, std::unexpected(kRefused));
            EXPECT_EQ(h.store->peek(kEntry), "old");
            EXPECT_TRUE(h.api.requests().empty()) << "a refused key is not sent anywhere";
        }
        // Nothing to save is harmless whoever asks.
        EXPECT_EQ(h.run(h.card->submit(c.who, {{"key", ""}})), "Nothing to save.");
    }
}

// MDBList keys travel in query strings: whatever fails, the key is in no error text and no log line.
TEST(MdblistCard, NoKeyInErrorsOrLogs) {
    const std::string key = "Zk9+q&secret-KEY-4711";
    // The second entry is the tail of the key without '+' or '&'. Percent encoding leaves it
    // unchanged, so it also finds the key where it appears in encoded form, which the full raw key
    // would miss.
    const std::vector<std::string> secrets = {key, "secret-KEY-4711"};
    struct Failure {
        const char* name;
        ScriptedReply reply;
        bool unreachable = false;
    };
    // Each row must make all four calls below fail. Most replies echo the key, so an error text
    // built from the response body would be caught.
    const std::vector<Failure> failures = {
        {"error status echoing the request", {500, "bad key " + key, "text/plain"}},
        {"rejected with the key in the body", {401, R"({"error": ")" + key + R"("})"}},
        {"not JSON, echoing the key", {200, key, "text/plain"}},
        {"broken JSON around the key", {200, R"({"ratings": [)" + key}},
        {"nothing listening", {}, true},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        // Declared outside the inner scope, so it also captures lines written while the harness
        // shuts down.
        testing_support::LogCapture log;
        std::vector<std::string> texts;
        {
            Harness h;
            // Put straight into the store, because the submit below fails and would leave the
            // other three calls without a key and so without a request.
            h.save_key(key);
            // Both servers get every route, so the test does not depend on which of the two hosts
            // an operation uses.
            for (auto* server : {&h.api, &h.website}) {
                for (const char* route : {"/user", "/lists/user", "/lists/12/items", "/api/", "/lists/u/l/json"})
                    server->serve(route, f.reply);
                if (f.unreachable) server->stop();
            }
            const auto check = h.run(h.card->submit(master(), {{"key", key}}));
            // Has to stop the test on failure: reading error() from a result that holds a value is
            // undefined.
            ASSERT_FALSE(check.has_value());
            texts.push_back(check.error().message);
            const auto lists = h.run(h.catalogs->list(master()));
            ASSERT_TRUE(lists.is_failed());
            texts.push_back(lists.error().message);
            // The id must be all digits, or the call would end at the id check without sending the
            // key.
            CatalogPageRequest request{"12", std::nullopt, 0};
            const auto page = h.run(h.catalogs->page(master(), request));
            ASSERT_TRUE(page.is_failed());
            texts.push_back(page.error().message);
            const auto ratings =
                h.run(h.ratings->title_ratings(master(), MediaId{MediaIdKind::Imdb, "tt1"}, MediaKind::Movie));
            ASSERT_TRUE(ratings.is_failed());
            texts.push_back(ratings.error().message);
        }
        for (const std::string& text : texts) EXPECT_EQ(testing_support::secrets_in(text, secrets), std::vector<std::string>{}) << text;
        for (const std::string& line : log.lines())
            EXPECT_EQ(testing_support::secrets_in(line, secrets), std::vector<std::string>{}) << line;
    }
}

} // namespace
} // namespace nortavine::mdblist_testing
