// The website account card and its actions: the three states, the checks before any action, the
// connection check and the sign-out, and the restore registrations an account switch cancels.
#include "api/calls.hpp"
#include "link/card.hpp"
#include "website_fixture.hpp"

#include <future>

namespace nortavine::norta_account::link_testing {
namespace {

// Tests built on this class begin with kAnna signed in, no session stored and the look for one
// already finished. A test that needs a linked account stores the session itself, through
// fx.link() or fx.store->put().
class AccountCard : public ::testing::Test {
protected:
    AccountCard() {
        fx.sign_in(kAnna);
        // Signing in looks for a stored session to restore from; let that look end before the
        // test stores one, so that no restore of its own starts behind the test's back.
        if (!fx.store->wait_for_read(session_entry_name(kAnna)))
            ADD_FAILURE() << "signing in did not look for a stored session";
    }
    std::string host() const { return fx.website.address().substr(7); }
    WebsiteFixture fx;
};

TEST_F(AccountCard, NotLinked) {
    const ConnectionCard card = fx.shown();
    EXPECT_EQ(card.title, "Nortavine website account");
    EXPECT_EQ(card.description, "Link this local account to " + host() +
                                    "/account/ without entering a website password on the TV. Codes expire after ten "
                                    "minutes. Linking restores compatible profiles, settings, add-ons, library and "
                                    "progress from the website. Signing out preserves local data.");
    EXPECT_EQ(card.status, "Not linked");
    // Comparing whole vectors checks the order and the labels as well as the ids. The disconnect
    // action is offered even with nothing stored, here as "Clear saved website login"; the linked
    // card gives the same id another label.
    EXPECT_EQ(card.actions, (std::vector<CardAction>{{"connect", "Link TV", true},
                                                     {"disconnect", "Clear saved website login", false}}));
    EXPECT_TRUE(card.fields.empty());
    EXPECT_FALSE(card.connected);
    EXPECT_FALSE(card.waiting);
    EXPECT_FALSE(card.sign_in);
}

TEST(AccountCardLinking, LinkingStateAndCancel) {
    // Built here and not taken from AccountCard, because the clock option has to be passed when
    // the fixture is constructed and that class default-constructs its WebsiteFixture.
    WebsiteFixture fx(FixtureOptions{FakeSignInClock::Sleeps::StandStill, {}});
    fx.sign_in(kAnna);
    const std::string host = fx.website.address().substr(7);
    // The user code is served in lower case on purpose: 0a1b2c3d has to reach the card as
    // 0A1B2C3D, both in the code it shows and in the address it gives.
    fx.website.serve(kStart, R"({"deviceCode":"d","userCode":"0a1b2c3d","expiresIn":600,"interval":5})");
    // A pending answer leaves the attempt open, so the card read below is still in the linking
    // state, where cancel is the single action offered.
    fx.website.serve(kPoll, R"({"pending":true})");
    auto answer = fx.act("connect");
    ASSERT_TRUE(answer) << answer.error().message;
    const ConnectionCard card = fx.shown();
    EXPECT_EQ(card.status, "Open " + host +
                               "/account/ on your phone or computer, sign in, choose Link a TV and enter this code.");
    EXPECT_EQ(card.actions, (std::vector<CardAction>{{"cancel", "Cancel linking", false}}));
    ASSERT_TRUE(card.sign_in);
    EXPECT_EQ(card.sign_in->code, "0A1B2C3D");
    EXPECT_EQ(card.sign_in->address, fx.website.address() + "/account/?code=0A1B2C3D");
    EXPECT_TRUE(card.waiting);
    EXPECT_FALSE(card.connected);

    EXPECT_EQ(fx.act("cancel"), "Linking cancelled.");
    const ConnectionCard after = fx.shown();
    EXPECT_EQ(after.status, "Linking cancelled.");
    EXPECT_FALSE(after.sign_in);
    // Read after the cancel has been answered, so the difference measured below is what the
    // attempt's task still sends once it should have ended.
    const std::size_t polls = fx.seen(kPoll).size();
    std::this_thread::sleep_for(50ms);
    // One more poll is tolerated because a request may already have been on its way when the
    // cancel arrived and be counted just after the first reading. Two or more would mean the loop
    // went on.
    EXPECT_LE(fx.seen(kPoll).size(), polls + 1) << "the cancelled attempt's task stopped polling";
    EXPECT_EQ(fx.notice(), "Linking cancelled.") << "and left the notice alone";
}

TEST_F(AccountCard, Linked) {
    fx.link();
    ConnectionCard card = fx.shown();
    EXPECT_EQ(card.status, "Signed in as anna@example.org. ") << "the trailing space stays";
    EXPECT_EQ(card.actions, (std::vector<CardAction>{{"restore", "Restore website data", true},
                                                     {"check", "Check connection", false},
                                                     {"disconnect", "Sign out of website", false}}));
    EXPECT_TRUE(card.connected);
    EXPECT_FALSE(card.waiting);
}

TEST_F(AccountCard, NoCardForOthers) {
    // A default IdentityState names no account, and kBen is an account that is not the one signed
    // in. Both get NotFound instead of an empty card. The last expectation asks for kAnna's card
    // again, which shows that the refusals depend on who asks and not on a module that has stopped
    // answering.
    auto nobody = fx.run(fx.hosted().service<ConnectionService>("ConnectionNortaAccount@1")->card(IdentityState()));
    ASSERT_FALSE(nobody);
    EXPECT_EQ(nobody.error().kind, ServiceErrorKind::NotFound);
    auto other = fx.card(kBen);
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().kind, ServiceErrorKind::NotFound);
    EXPECT_TRUE(fx.card(kAnna));
}

TEST_F(AccountCard, ChecksBeforeAnyAction) {
    struct Case {
        IdentityState who;
        std::string id;
        std::string_view text;
    };
    // The rows pin the order of the checks. "nonsense" without an account gets the no-account text
    // and with kBen the inactive-account text, so the identity is checked before the action id.
    // The last two rows use the right account: "Check" is refused although "check" exists, so ids
    // are compared with their case, and an empty id is unknown too.
    const Case cases[] = {
        {IdentityState(), "connect", kNoAccountText},
        {IdentityState(), "nonsense", kNoAccountText},
        {IdentityState::account(kBen), "nonsense", kInactiveAccountText},
        {IdentityState::account(kBen), "connect", kInactiveAccountText},
        {IdentityState::account(kAnna), "Check", "Unknown website account action."},
        {IdentityState::account(kAnna), "", "Unknown website account action."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        auto answer = fx.act(c.id, c.who);
        ASSERT_FALSE(answer);
        // The whole error is compared, so a changed flag or kind fails the test even when the text
        // stays the same.
        EXPECT_EQ(answer.error(), (ServiceError{std::string(c.text), true, ServiceErrorKind::Invalid}));
    }
    // Submitting fields to this card is refused with a pointer to Link TV, even with an e-mail and
    // a password filled in. The check on the request list that follows covers the refused actions
    // and this call together.
    auto submitted = fx.run(fx.hosted().service<ConnectionService>("ConnectionNortaAccount@1")->submit(
        IdentityState::account(kAnna), FieldValues{{"email", "a@b"}, {"password", "pw"}}));
    ASSERT_FALSE(submitted);
    EXPECT_EQ(submitted.error(), (ServiceError{std::string(kUseLinkTvText), true, ServiceErrorKind::Invalid}));
    EXPECT_TRUE(fx.website.requests().empty());
}

TEST_F(AccountCard, UnreadableStoredSession) {
    // Three ways to be unreadable: text that is not JSON, a session whose token is a blank, and an
    // object that has a token but no user.
    for (const std::string& text : {std::string("not json"), session_text(" "), std::string(R"({"token":"t"})")}) {
        SCOPED_TRACE(text);
        fx.store->put(session_entry_name(kAnna), text);
        const ConnectionCard card = fx.shown();
        EXPECT_EQ(card.status, kUnreadableSessionText);
        EXPECT_EQ(card.actions.at(0).id, "connect");
        // Connecting does not overwrite an entry that cannot be read; it fails with the text the
        // card shows. Disconnect is the way out: it succeeds on the same entry and removes it.
        auto connect = fx.act("connect");
        ASSERT_FALSE(connect);
        EXPECT_EQ(connect.error().message, kUnreadableSessionText);
        EXPECT_EQ(fx.act("disconnect"), kSignedOutText);
        EXPECT_FALSE(fx.stored());
    }
    // Empty e-mail and name are no fault.
    fx.store->put(session_entry_name(kAnna), R"({"token":"t","user":{"id":"u","email":"","name":""}})");
    // The sentence has two sources. The empty e-mail leaves "Signed in as . ", and the rest is the
    // notice that the loop's last disconnect left behind, which the card appends after the
    // account.
    EXPECT_EQ(fx.shown().status, "Signed in as . Signed out of the website. Local data is preserved.");
    EXPECT_TRUE(fx.website.requests().empty()) << "nothing was stored, so the website was not told";
}

TEST_F(AccountCard, CredentialStoreFailures) {
    // The flag stays set to the end of the test, so the card, the restore and the sign-out each
    // meet a failing store. None of them may take that failure for "nothing stored": restore must
    // not answer with the link-first text, and disconnect must not report a sign-out.
    fx.store->failing = true;
    EXPECT_EQ(fx.shown().status, kCredentialStoreText);
    auto restore = fx.act("restore");
    ASSERT_FALSE(restore);
    EXPECT_EQ(restore.error(), (ServiceError{std::string(kCredentialStoreText), true, ServiceErrorKind::Failed}));
    auto disconnect = fx.act("disconnect");
    ASSERT_FALSE(disconnect);
    EXPECT_EQ(disconnect.error().message, kCredentialStoreText);
}

TEST_F(AccountCard, CheckConnection) {
    fx.link(kAnna, "tok-1");
    fx.website.serve(kMe, R"({"user":{"id":"u-1","email":"new@example.org","name":"Anna B"}})");
    EXPECT_EQ(fx.act("check"), "Website account connection is working.");
    // A successful check writes the website's current user back to the store, here a new e-mail
    // and name, and keeps the token it was made with.
    EXPECT_EQ(fx.stored(), R"({"token":"tok-1","user":{"id":"u-1","email":"new@example.org","name":"Anna B"}})");
    EXPECT_EQ(fx.seen(kMe).at(0).header("Authorization"), "Bearer tok-1");

    // A 500 says nothing about the token, so the session is kept and the check can be repeated.
    // The 403 further down is taken as a refusal of the token itself, and there the stored session
    // is deleted and the card shows the revoked text.
    fx.website.serve(kMe, "{}", 500);
    auto down = fx.act("check");
    ASSERT_FALSE(down);
    EXPECT_EQ(down.error().message, kUnreachableText);
    EXPECT_TRUE(fx.stored()) << "kept";

    fx.website.serve(kMe, "{}", 403);
    auto revoked = fx.act("check");
    ASSERT_FALSE(revoked);
    EXPECT_EQ(revoked.error().message, kSessionRevokedText);
    EXPECT_FALSE(fx.stored()) << "deleted";
    EXPECT_EQ(fx.shown().status, kSessionRevokedText);

    auto unlinked = fx.act("check");
    ASSERT_FALSE(unlinked);
    EXPECT_EQ(unlinked.error().message, kLinkFirstText);
}

// A website that keeps "Check connection" waiting: the card says at once that it is checking
// (and keeps the page asking), then what the check found.
TEST_F(AccountCard, ACheckSaysItIsCheckingUntilTheWebsiteAnswers) {
    fx.link();
    const std::string signed_in = "Signed in as anna@example.org. ";
    struct Case {
        int status;
        std::string found;
    };
    const Case cases[] = {
        {200, std::string(kConnectionWorksText)},
        {500, std::string(kUnreachableText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        fx.website.serve(kMe, R"({"user":{"id":"u-1","email":"anna@example.org","name":"Anna"}})", c.status);
        fx.website.hold("GET /account/api.php");
        // Requests of earlier rounds stay in the list, so the wait is for one more than were there
        // before. In the second round a wait for a fixed count of 1 would end at once, on the
        // first round's request, and the card could be read too early.
        const std::size_t asked = fx.seen(kMe).size();
        // The action does not return until the website has answered, so it runs on a thread of its
        // own. This thread must stay free to read the card in between and then to release the
        // reply.
        auto checking = std::async(std::launch::async, [this] { return fx.act("check"); });
        ASSERT_TRUE(fx.wait_seen(kMe, asked + 1));
        const ConnectionCard waiting = fx.shown();
        EXPECT_EQ(waiting.status, signed_in + "Checking the connection to " + host() + "\u2026");
        EXPECT_TRUE(waiting.waiting);
        fx.website.release();
        const auto checked = checking.get();
        // A check ends either with a text or with an error. Folding both into one string lets the
        // 200 and the 500 row share the expectations, as the card shows the same text in both
        // cases.
        EXPECT_EQ(checked ? *checked : checked.error().message, c.found);
        const ConnectionCard after = fx.shown();
        EXPECT_EQ(after.status, signed_in + c.found);
        EXPECT_FALSE(after.waiting);
    }
}

TEST_F(AccountCard, SignOut) {
    EXPECT_EQ(fx.act("disconnect"), kSignedOutText);
    EXPECT_TRUE(fx.website.requests().empty()) << "nothing stored: the website is not called";

    fx.link(kAnna, "tok-1");
    fx.website.serve(kLogout, "{}", 500); // its failure is never reported
    EXPECT_EQ(fx.act("disconnect"), kSignedOutText);
    EXPECT_FALSE(fx.stored());
    ASSERT_EQ(fx.seen(kLogout).size(), 1U);
    EXPECT_EQ(fx.seen(kLogout).at(0).header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(fx.seen(kLogout).at(0).body, "{}");
    EXPECT_EQ(fx.shown().status, kSignedOutText);
}

TEST_F(AccountCard, RestorePressedTwiceStartsOneRestore) {
    fx.link();
    fx.website.serve(kSync, R"({"records":[]})");
    // Holding the reply keeps the first restore running while the second press comes in. Without
    // it the first could finish in between, and a second restore would then be legitimate.
    fx.website.hold("GET /account/api.php");
    EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
    // The second press gets the same answer as the first and no error. That it started nothing
    // shows in the single sync request and the single restore counted after the release.
    EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
    ASSERT_TRUE(fx.wait_seen(kSync, 1));
    const ConnectionCard busy = fx.shown();
    EXPECT_EQ(busy.status, "Signed in as anna@example.org. Restoring website data\u2026");
    EXPECT_TRUE(busy.waiting);
    fx.website.release();
    ASSERT_TRUE(fx.wait_restore_done());
    EXPECT_EQ(fx.seen(kSync).size(), 1U);
    EXPECT_EQ(fx.restores, 1);
    EXPECT_TRUE(fx.household_asked) << "the household asked for this one";
    EXPECT_EQ(fx.shown().status, "Signed in as anna@example.org. " + restored("Restored 0 records."));
    EXPECT_FALSE(fx.shown().waiting);

    (void)fx.store->remove(session_entry_name(kAnna));
    auto unlinked = fx.act("restore");
    ASSERT_FALSE(unlinked);
    EXPECT_EQ(unlinked.error().message, kLinkFirstText);
}

TEST_F(AccountCard, AWebsiteOutOfReachIsNoConnectionAndEachRestoreSaysHowItEnded) {
    fx.link();
    const std::string signed_in = "Signed in as anna@example.org. ";
    // Waits for the restore to end before reading the card, because the action itself answers as
    // soon as the restore has started.
    const auto restore = [&] {
        EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
        EXPECT_TRUE(fx.wait_restore_done());
        return fx.shown();
    };
    fx.website.serve(kSync, R"({"records":[]})");
    fx.website.serve(kMe, R"({"user":{"id":"u-1","email":"anna@example.org","name":"Anna"}})");
    ConnectionCard card = restore();
    EXPECT_EQ(card.status, signed_in + restored("Restored 0 records."));
    EXPECT_TRUE(card.connected);

    // What the website answers, and what the card then says and claims.
    struct Case {
        std::string what;
        int status;
        std::string body;
        std::string restore_notice;
        std::string check_text;
        bool connected;
    };
    // The order of the rows matters. The 503 turns connected off, the next row shows that a good
    // reply turns it on again, and the last shows that an unreadable reply leaves it on, since the
    // website was reached. In that row the restore fails while the check, which reads another
    // reply, succeeds.
    const Case cases[] = {
        {"an error of its own", 503, "{}", restore_failed(kUnreachableText), std::string(kUnreachableText), false},
        {"again as usual", 200, "", restored("Restored 0 records."), std::string(kConnectionWorksText), true},
        {"a reply it cannot read", 200, R"({"records":{}})", restore_failed(kIncompleteReplyText),
         std::string(kConnectionWorksText), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty body in a row means the usual empty record list. The status is used for the
        // sync and the account reply alike, so a 503 hits the restore and the check.
        fx.website.serve(kSync, c.body.empty() ? R"({"records":[]})" : c.body, c.status);
        fx.website.serve(kMe, R"({"user":{"id":"u-1","email":"anna@example.org","name":"Anna"}})", c.status);
        card = restore();
        EXPECT_EQ(card.status, signed_in + c.restore_notice);
        EXPECT_EQ(card.connected, c.connected);
        const auto checked = fx.act("check");
        EXPECT_EQ(checked ? *checked : checked.error().message, c.check_text);
        card = fx.shown();
        EXPECT_EQ(card.status, signed_in + c.check_text) << "the card says what the check found";
        EXPECT_EQ(card.connected, c.connected);
        EXPECT_TRUE(fx.stored()) << "the session stays";
    }

    // The website does not answer at all.
    fx.website.stop();
    // With the website stopped there is no status to read at all, yet the texts and the connected
    // flag are the same as for the 503 above. Signing out still succeeds afterwards.
    card = restore();
    EXPECT_EQ(card.status, signed_in + restore_failed(kUnreachableText));
    EXPECT_FALSE(card.connected);
    const auto checked = fx.act("check");
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error().message, kUnreachableText);
    EXPECT_EQ(fx.shown().status, signed_in + std::string(kUnreachableText));
    EXPECT_FALSE(fx.shown().connected);
    EXPECT_EQ(fx.act("disconnect"), kSignedOutText);
    EXPECT_FALSE(fx.shown().connected);
    fx.link();
    EXPECT_TRUE(fx.shown().connected) << "a new link starts without the old session's trouble";
}

TEST_F(AccountCard, AccountSwitchCancelsTheRestoreAndSwitchingBackStartsAnother) {
    fx.link();
    fx.website.serve(kSync, R"({"records":[]})");
    fx.website.hold("GET /account/api.php");
    EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
    // The switch has to fall in the middle of the restore, so the test waits until the sync
    // request has arrived and is being held.
    ASSERT_TRUE(fx.wait_seen(kSync, 1));
    fx.sign_in(kBen);
    fx.website.release();
    ASSERT_TRUE(fx.wait_restore_done(kAnna));
    // Something that must not happen cannot be waited for. The pause gives a restore that ignored
    // its cancellation time to apply records or write a notice before both are checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(fx.restores, 0) << "the cancelled restore applied nothing";
    EXPECT_FALSE(fx.notice(kAnna)) << "a cancelled restore leaves no notice";

    fx.sign_in(kAnna); // linked: a restore starts by itself
    // No restore action is called after switching back, so a second sync request can come only
    // from the restore that the sign-in started.
    ASSERT_TRUE(fx.wait_seen(kSync, 2));
    ASSERT_TRUE(eventually([&] { return fx.notice() == restored("Restored 0 records."); }));
    EXPECT_EQ(fx.restores, 1);
    EXPECT_FALSE(fx.household_asked) << "a sign-in's restore is the module's own";
}

TEST_F(AccountCard, RejectedSessionIsForgottenOnlyWhenItIsTheOneUsed) {
    fx.link(kAnna, "tok-1");
    fx.website.serve(kSync, "{}", 401);
    EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
    ASSERT_TRUE(eventually([&] { return fx.notice() == restore_failed(kSessionRevokedText); }));
    EXPECT_FALSE(fx.stored());

    // A newer session stored while the old token was refused stays.
    fx.link(kAnna, "tok-1");
    // Holds back the 401 meant for tok-1 until tok-2 has been stored. The refusal then arrives
    // when the stored token is no longer the one that was used.
    fx.website.hold("GET /account/api.php");
    EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
    ASSERT_TRUE(fx.wait_seen(kSync, 2));
    fx.link(kAnna, "tok-2");
    // The first half of the test ended with the very same notice. Clearing it makes the wait below
    // look for a newly written one instead of being satisfied by old text.
    set_notice(*fx.state(), kAnna, "");
    fx.website.release();
    ASSERT_TRUE(eventually([&] { return fx.notice() == restore_failed(kSessionRevokedText); }));
    EXPECT_EQ(fx.stored(), session_text("tok-2"));
    EXPECT_EQ(fx.restores, 0);
}

TEST_F(AccountCard, UnreadableSnapshotAndUnreadableRecords) {
    fx.link();
    fx.website.serve(kSync, R"({"records":{}})");
    EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
    ASSERT_TRUE(eventually([&] { return fx.notice() == restore_failed(kIncompleteReplyText); }));
    EXPECT_TRUE(fx.stored()) << "an unreadable reply does not forget the session";

    // The second record has no value, so it is skipped while the first is still counted. One bad
    // record does not fail the restore, unlike a records member that is not a list.
    fx.website.serve(kSync, R"({"records":[{"key":"a","value":1,"modified":1},{"key":"b","modified":1}]})");
    EXPECT_EQ(fx.act("restore"), kRestoreStartedText);
    ASSERT_TRUE(eventually([&] { return fx.notice() == restored("Restored 1 records."); }));
}

TEST(AccountModule, StoppedModuleShowsNoCardAndRefusesActions) {
    auto store = std::make_shared<MemoryCredentialStore>();
    LinkedModules modules;
    modules.emplace_back("norta-account", new_norta_account_module(store));
    // Taken before the list is moved into the host. Moving the list hands over ownership but
    // leaves the module object where it is, so the pointer can still be used to stop it.
    auto module = modules.back().second.get();
    testing_support::HostedModule host("norta-account", std::move(modules));
    host.host().identity()->set_identity(IdentityState::account(kAnna));
    auto service = host.service<ConnectionService>("ConnectionNortaAccount@1");
    // Shows that the card is available before the stop, so the NotFound below is an effect of
    // stopping. The same service handle is used for both calls and for the action after them.
    EXPECT_TRUE(wait_for_task(host.runtime(), service->card(IdentityState::account(kAnna))));
    module->stop();
    auto card = wait_for_task(host.runtime(), service->card(IdentityState::account(kAnna)));
    ASSERT_FALSE(card);
    EXPECT_EQ(card.error().kind, ServiceErrorKind::NotFound);
    auto action = wait_for_task(host.runtime(), service->action(IdentityState::account(kAnna), "connect"));
    ASSERT_FALSE(action);
    EXPECT_EQ(action.error().message, kInactiveAccountText);
}

} // namespace
} // namespace nortavine::norta_account::link_testing
