// TV-code linking against a scripted website: the pairing, the poller's interval and deadline,
// each poll answer, the approved session kept in the credential store, and stale attempts that
// must leave newer state alone.
#include "api/calls.hpp"
#include "website_fixture.hpp"

namespace nortavine::norta_account::link_testing {
namespace {

// Builds the website's answer to the start call. Both numbers are written without quotes, so they
// reach the parser as JSON integers. The device code is the same in each pairing, which lets a
// test compare the poll body with a fixed text.
std::string pairing(std::string_view code = "0a1b2c3d", std::uint64_t expires = 600, std::uint64_t interval = 5) {
    return R"({"deviceCode":"dev-1","userCode":")" + std::string(code) + R"(","expiresIn":)" + std::to_string(expires) +
           R"(,"interval":)" + std::to_string(interval) + "}";
}

const std::string kPending = R"({"pending":true})";
const std::string kApproved = R"({"token":"tok-new","user":{"id":"u-9","email":"anna@example.org","name":"Anna"}})";

class Linking : public ::testing::Test {
protected:
    explicit Linking(FixtureOptions options = {}) : fx(options) { fx.sign_in(kAnna); }

    // For tests that expect the start to succeed: a refusal is thrown with its message and fails
    // the test at once. ConnectRefusals calls fx.act itself to look at the error.
    std::string connect() {
        auto answer = fx.act("connect");
        if (!answer) throw std::runtime_error(answer.error().message);
        return *answer;
    }
    // Waits until the account's notice is `text`.
    bool notice_becomes(std::string_view text) {
        return eventually([&] { return fx.notice() == std::string(text); });
    }

    WebsiteFixture fx;
};

TEST_F(Linking, ApprovedCodeKeepsTheSessionAndStartsARestore) {
    fx.website.serve(kStart, pairing("0a1b2c3d"));
    fx.website.script(kPoll, {{200, kPending}, {200, kApproved}});
    // Must be in place before connect, because the approval starts the restore without another
    // call from the test.
    fx.website.serve(kSync, R"({"records":[{"key":"settings/volume","value":40,"modified":1}]})");

    EXPECT_EQ(connect(), "Enter this TV code using Link a TV on " + fx.website.address().substr(7) + "/account/.");
    ASSERT_TRUE(notice_becomes(restored("Restored 1 records."))) << fx.notice().value_or("-");
    ASSERT_TRUE(fx.wait_restore_done());
    EXPECT_EQ(fx.stored(), R"({"token":"tok-new","user":{"id":"u-9","email":"anna@example.org","name":"Anna"}})");
    EXPECT_EQ(fx.restores, 1);
    EXPECT_TRUE(fx.household_asked) << "entering the code is the household's own ask";
    EXPECT_EQ(fx.shown().status, "Signed in as anna@example.org. " + restored("Restored 1 records."));
    EXPECT_EQ(fx.seen(kSync).at(0).header("Authorization"), "Bearer tok-new");
    EXPECT_EQ(fx.seen(kPoll).at(0).body, R"({"deviceCode":"dev-1"})");
    EXPECT_EQ(fx.link_clock().sleeps(), (std::vector<std::chrono::milliseconds>{5s, 5s}))
        << "the first poll comes one interval after the start";
}

TEST_F(Linking, IntervalAndDeadlineAreBounded) {
    struct Case {
        std::uint64_t expires;
        std::uint64_t interval;
        std::chrono::milliseconds wait;
        std::size_t polls; // pending answers until the deadline passes
    };
    // An interval of 0 is replaced by 5 s and a longer one is cut to 30 s, while 7 s is used as
    // sent. The end is checked after a wait and before the poll, and reaching the deadline exactly
    // already ends the attempt: with 90 s and 30 s there are polls at 30 and 60 and none at 90.
    const Case cases[] = {
        {12, 0, 5s, 2},       // interval 0 polls every 5 s: at 5 and 10, ended at 15
        {70, 3600, 30s, 2},   // 3600 polls every 30 s: at 30 and 60
        {90, 30, 30s, 2},     // deadline 90 s
        {1200, 30, 30s, 19},  // deadline at most 600 s: polls at 30 ... 570
        {1, 7, 7s, 0},        // the deadline passes before the first poll
    };
    fx.website.serve(kPoll, kPending);
    std::size_t polls_before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expires);
        fx.website.serve(kStart, pairing("0a1b2c3d", c.expires, c.interval));
        const std::size_t sleeps_before = fx.link_clock().sleeps().size();
        // Clears the ended text left by the previous case, which could otherwise satisfy the wait
        // below before the new attempt has finished.
        set_notice(*fx.state(), kAnna, "");
        connect();
        ASSERT_TRUE(notice_becomes(kLinkEndedText));
        const auto sleeps = fx.link_clock().sleeps();
        // One wait more than there are polls: the last one carries the clock to or past the
        // deadline and no poll follows it. For 12 s that is three waits, ending at 5, 10 and 15.
        ASSERT_EQ(sleeps.size() - sleeps_before, c.polls + 1);
        for (std::size_t i = sleeps_before; i < sleeps.size(); ++i) EXPECT_EQ(sleeps[i], c.wait);
        EXPECT_EQ(fx.seen(kPoll).size() - polls_before, c.polls);
        polls_before = fx.seen(kPoll).size();
        EXPECT_EQ(fx.shown().status, kLinkEndedText) << "the attempt is gone";
    }
}

TEST_F(Linking, EachPollAnswer) {
    struct Case {
        std::vector<ScriptedReply> replies;
        std::string_view notice;
        std::vector<std::chrono::milliseconds> sleeps;
    };
    // In these rows only 429 and 5xx keep the attempt alive; each other reply ends it. A 200
    // counts as an approval only with a token and a user id that are not blank, so a missing user,
    // an empty body and pending set to false are refused too. The \t stands in a raw string, so
    // the JSON parser sees an escape and makes it a tab, which counts as blank.
    const Case cases[] = {
        {{{410, "{}"}}, kCodeExpiredText, {5s}},
        {{{400, "{}"}}, kLinkRefusedText, {5s}},
        {{{404, "{}"}}, kLinkRefusedText, {5s}},
        {{{401, "{}"}}, kLinkRefusedText, {5s}},
        {{{200, R"({"token":"t"})"}}, kLinkRefusedText, {5s}},
        {{{200, ""}}, kLinkRefusedText, {5s}},
        {{{200, R"({"pending":false})"}}, kLinkRefusedText, {5s}},
        {{{200, R"({"token":"  ","user":{"id":"u","email":"","name":""}})"}}, kLinkRefusedText, {5s}},
        {{{200, R"({"token":"t","user":{"id":"\t","email":"","name":""}})"}}, kLinkRefusedText, {5s}},
        // 429: the next poll comes 30 s plus one interval later.
        {{{429, "{}"}, {410, "{}"}}, kCodeExpiredText, {5s, 30s, 5s}},
        // 5xx: polled again after one interval.
        {{{503, "{}"}, {500, "{}"}, {410, "{}"}}, kCodeExpiredText, {5s, 5s, 5s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replies.front().status);
        fx.website.serve(kStart, pairing());
        fx.website.script(kPoll, c.replies);
        const std::size_t before = fx.link_clock().sleeps().size();
        connect();
        ASSERT_TRUE(notice_becomes(c.notice)) << fx.notice().value_or("-");
        const auto sleeps = fx.link_clock().sleeps();
        EXPECT_EQ(std::vector(sleeps.begin() + static_cast<std::ptrdiff_t>(before), sleeps.end()), c.sleeps);
        EXPECT_FALSE(fx.stored()) << "nothing was kept";
        fx.act("cancel"); // a clean start for the next case
    }
    EXPECT_EQ(fx.restores, 0);
}

// Sleeps return without moving the clock, so the poller keeps polling and an attempt cannot reach
// its deadline until the test advances the time itself.
class LinkingWaiting : public Linking {
protected:
    LinkingWaiting() : Linking(FixtureOptions{FakeSignInClock::Sleeps::StandStill, {}}) {}
};

TEST_F(LinkingWaiting, RetryNoticeWhileTheWebsiteIsDown) {
    fx.website.serve(kStart, pairing());
    fx.website.serve(kPoll, "{}", 503);
    connect();
    ASSERT_TRUE(notice_becomes(kRetryingText));
    EXPECT_EQ(fx.shown().status.substr(0, 5), "Open ") << "the card shows the instruction while linking";
    ASSERT_TRUE(fx.wait_seen(kPoll, 3)) << "it keeps polling";
    fx.link_clock().advance(601s);
    ASSERT_TRUE(notice_becomes(kLinkEndedText));
}

TEST_F(LinkingWaiting, NewAttemptReplacesTheOldOneWhoseTaskEndsSilently) {
    fx.website.serve(kStart, pairing("aaaaaaaa"));
    fx.website.serve(kPoll, kPending);
    connect();
    ASSERT_TRUE(fx.wait_seen(kPoll, 1));
    fx.website.serve(kStart, pairing("bbbbbbbb"));
    connect();
    EXPECT_EQ(fx.shown().sign_in->code, "BBBBBBBB");
    const std::size_t polls = fx.seen(kPoll).size();
    // Several further polls give the replaced task time to wake and find itself outdated before
    // the notice is checked.
    ASSERT_TRUE(fx.wait_seen(kPoll, polls + 4));
    EXPECT_FALSE(fx.notice()) << "the replaced attempt's task set no notice";
    // The sync reply is set before the approval, because the restore may ask for it as soon as a
    // poll is approved.
    fx.website.serve(kSync, R"({"records":[]})");
    fx.website.serve(kPoll, kApproved);
    ASSERT_TRUE(notice_becomes(restored("Restored 0 records."))) << fx.notice().value_or("-");
    // An approval that reaches an outdated attempt is signed out at the website, so the absence of
    // a logout shows that only the live attempt took this one.
    EXPECT_EQ(fx.seen(kLogout).size(), 0U);
}

TEST(LinkingStale, ApprovalAfterAnAccountSwitchIsSignedOutAndForgotten) {
    GatedClock gate;
    WebsiteFixture fx(FixtureOptions{FakeSignInClock::Sleeps::MoveTime, {}, gate.clock()});
    fx.sign_in(kAnna);
    fx.website.serve(kStart, pairing());
    fx.website.serve(kPoll, kApproved);
    ASSERT_TRUE(fx.act("connect"));
    // The one poll waits at the website until Anna is no longer the active account.
    fx.website.hold("POST /account/api.php");
    // One pass ends the poller's first wait, which sends the single poll. The hold above has to
    // come first, or the approval could arrive while Anna is still active and be saved as usual.
    ++*gate.passes;
    ASSERT_TRUE(fx.wait_seen(kPoll, 1));
    fx.sign_in(kBen); // the attempt belongs to Anna: it is dropped
    fx.website.release();
    ASSERT_TRUE(fx.wait_seen(kLogout, 1)) << "the approved session is signed out";
    EXPECT_EQ(fx.seen(kLogout).at(0).header("Authorization"), "Bearer tok-new");
    EXPECT_FALSE(fx.stored(kAnna));
    EXPECT_FALSE(fx.stored(kBen));
    EXPECT_FALSE(fx.notice(kAnna));
    EXPECT_FALSE(fx.notice(kBen));
    EXPECT_EQ(fx.restores, 0);
}

// A credential store that switches the signed-in account while it writes the session.
class SwitchingStore final : public CredentialStore {
public:
    // Runs inside write, after the secret is stored and before the caller gets its result. Left
    // empty, the store behaves like the plain memory store.
    std::function<void()> on_write;
    MemoryCredentialStore memory;
    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override {
        return memory.read(name);
    }
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override {
        auto written = memory.write(name, secret);
        if (on_write) on_write();
        return written;
    }
    std::expected<void, CredentialError> remove(std::string_view name) override { return memory.remove(name); }
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override {
        return memory.list(prefix);
    }
};

TEST(LinkingSave, AccountSwitchWhileSavingDeletesTheEntryAgain) {
    ScriptedServer website;
    website.serve(kStart, pairing());
    website.serve(kPoll, kApproved);
    auto store = std::make_shared<SwitchingStore>();
    FakeSignInClock clock;
    NortaAccountOptions options;
    options.website_url = website.address();
    options.link_clock = clock.clock();
    LinkedModules modules;
    // Declared before the host and so destroyed after it, because the registered callback writes
    // to it through a reference.
    State state;
    ModuleParts parts;
    parts.registered = [&state](const State& built) { state = built; };
    modules.emplace_back("norta-account", make_norta_account_module(store, options, parts));
    testing_support::HostedModule host("norta-account", std::move(modules));
    host.host().identity()->set_identity(IdentityState::account(kAnna));
    // Set after Anna is signed in and before connect, so the switch to Ben falls exactly between
    // storing the session and the code that runs after the save.
    store->on_write = [&host] { host.host().identity()->set_identity(IdentityState::account(kBen)); };
    auto service = host.service<ConnectionService>("ConnectionNortaAccount@1");
    ASSERT_TRUE(wait_for_task(host.runtime(), service->action(IdentityState::account(kAnna), "connect")));
    // The logout request serves as the sign that the cleanup is done: the checks below run
    // straight after it, so they rely on the entry having been deleted before the request goes
    // out.
    ASSERT_TRUE(eventually([&] {
        for (const auto& seen : website.requests())
            if (seen.target == "/account/api.php?route=/auth/logout") return true;
        return false;
    }));
    EXPECT_EQ(*store->memory.read(session_entry_name(kAnna)), std::nullopt) << "the saved entry was deleted again";
    EXPECT_FALSE(notice_of(*state, kAnna));
    website.stop();
}

TEST_F(Linking, ConnectWhenAlreadyLinkedSendsNothing) {
    fx.link();
    EXPECT_EQ(connect(), "This account is already linked.");
    EXPECT_TRUE(fx.seen(kStart).empty());
    EXPECT_TRUE(fx.seen(kPoll).empty());
}

TEST_F(Linking, ConnectRefusals) {
    struct Case {
        ScriptedReply reply;
        std::string_view text;
    };
    // The first code has seven characters instead of eight, and the second has no lifetime; unlike
    // an interval of 0, that is not replaced by a default. In the third, 600.0 is a JSON number
    // but not written as an integer, which makes the reply count as incomplete.
    const Case cases[] = {
        {{200, pairing("0a1b2c3")}, "The website did not return a valid TV code."},
        {{200, pairing("0a1b2c3d", 0)}, "The website did not return a valid TV code."},
        {{200, R"({"deviceCode":"d","userCode":"0a1b2c3d","expiresIn":600.0,"interval":5})"}, kIncompleteReplyText},
        {{429, "{}"}, kTooManyRequestsText},
        {{500, "{}"}, kUnreachableText},
    };
    for (const Case& c : cases) {
        fx.website.serve(kStart, c.reply);
        auto answer = fx.act("connect");
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().message, c.text);
        EXPECT_TRUE(answer.error().transient);
        EXPECT_EQ(fx.shown().status, "Not linked");
    }
    EXPECT_TRUE(fx.seen(kPoll).empty());
}

TEST(LinkingOrigin, PlainHttpWebsiteIsRefusedBeforeAnythingIsSent) {
    ScriptedServer website;
    NortaAccountOptions options;
    // Keeps the port of the running server, so a request that was sent after all would be recorded
    // and fail the test. The port follows the last colon, as the first belongs to the scheme.
    options.website_url = "http://localhost:" + website.address().substr(website.address().rfind(':') + 1);
    LinkedModules modules;
    modules.emplace_back("norta-account", new_norta_account_module(std::make_shared<MemoryCredentialStore>(), options));
    testing_support::HostedModule host("norta-account", std::move(modules));
    host.host().identity()->set_identity(IdentityState::account(kAnna));
    auto service = host.service<ConnectionService>("ConnectionNortaAccount@1");
    auto answer = wait_for_task(host.runtime(), service->action(IdentityState::account(kAnna), "connect"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, kUnreachableText);
    EXPECT_TRUE(website.requests().empty());
    website.stop();
}

} // namespace
} // namespace nortavine::norta_account::link_testing
