// The background rounds: an upload for the signed-in account every round, a restore of a linked
// account every fourth round, nothing for nobody, and no round after the module stopped.
#include "website_fixture.hpp"

#include "function_module.hpp"

#include "nortavine/contracts/capabilities.hpp"

namespace nortavine::norta_account::link_testing {
namespace {

Task<ServiceResult<std::string>> count_restore(std::atomic<int>* restores, RestoreRun run) {
    ++*restores;
    co_return "Restored " + std::to_string(run.snapshot.records.size()) + " records.";
}

TEST(SyncRounds, UploadEveryRoundRestoreEveryFourth) {
    GatedClock rounds;
    FixtureOptions options;
    options.sync_clock = rounds.clock();
    WebsiteFixture fx(options);
    fx.website.serve(kSync, R"({"records":[]})");
    const auto round_started = [&](int waits) { return eventually([&] { return *rounds.waits >= waits; }); };
    ASSERT_TRUE(round_started(1)) << "the first round waits 30 seconds";

    // Rounds 1 to 4 with nobody signed in: counted, nothing else.
    *rounds.passes += 4;
    ASSERT_TRUE(round_started(5));
    EXPECT_EQ(fx.uploads, 0);
    EXPECT_EQ(fx.restores, 0);

    // A linked account signs in: its own restore starts at once.
    fx.link(kAnna);
    fx.sign_in(kAnna);
    ASSERT_TRUE(eventually([&] { return fx.restores == 1 && !fx.restoring(); }));

    // Rounds 5 to 7 upload; round 8 uploads and restores again.
    for (int round = 5; round <= 8; ++round) {
        SCOPED_TRACE(round);
        ++*rounds.passes;
        ASSERT_TRUE(round_started(round + 1));
        EXPECT_EQ(fx.uploads, round - 4);
        if (round < 8) {
            EXPECT_EQ(fx.restores, 1);
        }
    }
    ASSERT_TRUE(eventually([&] { return fx.restores == 2 && !fx.restoring(); }));
    EXPECT_EQ(fx.seen(kSync).size(), 2U);
    EXPECT_FALSE(fx.household_asked) << "a round's restore is the module's own";
    EXPECT_FALSE(fx.uploads_for_others);

    // After the module stopped, the loop ends at its next wake.
    fx.state()->running->store(false);
    ++*rounds.passes;
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(*rounds.waits, 9) << "no round after the stop";
    EXPECT_EQ(fx.uploads, 4);
}

TEST(SyncRounds, UnlinkedAccountIsNotRestored) {
    GatedClock rounds;
    FixtureOptions options;
    options.sync_clock = rounds.clock();
    WebsiteFixture fx(options);
    fx.sign_in(kAnna);
    *rounds.passes += 4;
    ASSERT_TRUE(eventually([&] { return *rounds.waits >= 5; }));
    EXPECT_EQ(fx.uploads, 4) << "the upload itself decides whether there is anything to send";
    EXPECT_EQ(fx.restores, 0);
    EXPECT_TRUE(fx.seen(kSync).empty());
}

TEST(ModuleStart, LinkedAccountAlreadySignedInIsRestoredAtOnce) {
    ScriptedServer website;
    website.serve(kSync, R"({"records":[{"key":"settings/volume","value":40,"modified":1}]})");
    auto store = std::make_shared<MemoryCredentialStore>();
    ASSERT_TRUE(store->write(session_entry_name(kAnna), session_text("tok-1")));
    std::atomic<int> restores{0};
    LinkedModules modules;
    // The accounts module starts first and signs Anna in, as the app does at start-up.
    modules.emplace_back("accounts", std::make_unique<testing_support::FunctionModule>([](ModuleContext& context) {
        auto identity = require_service(*context.capabilities(), capability_identity());
        if (!identity) return std::expected<void, std::string>(std::unexpected(std::string("no identity")));
        (*identity)->set_identity(IdentityState::account(kAnna));
        return std::expected<void, std::string>();
    }));
    NortaAccountOptions options;
    options.website_url = website.address();
    ModuleParts parts;
    parts.restore_snapshot = [&restores](RestoreRun run) -> Task<ServiceResult<std::string>> {
        return count_restore(&restores, std::move(run));
    };
    modules.emplace_back("norta-account", make_norta_account_module(store, options, parts));
    testing_support::HostedModule host("norta-account", std::move(modules));
    ASSERT_TRUE(eventually([&] { return restores == 1; }));
    EXPECT_EQ(website.requests().at(0).header("Authorization"), "Bearer tok-1");
    website.stop();
}

} // namespace
} // namespace nortavine::norta_account::link_testing
