// The sports card used on a data folder as scripts/try-calendar uses it: what it saves is found
// again by a later host over the same folder (the followed list in the preferences, the key in
// the credential store under the signed-in account), and removing the key leaves the list.
#include "sports_card.hpp"
#include "temp_dir.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace nortavine;
using namespace nortavine::testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A folder with a master account and "Family" signed in last, as seed_library leaves it.
AccountId household(const std::filesystem::path& folder) {
    if (!prepare_data_folder(folder)) throw std::runtime_error("no data folder");
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(nullptr));
    auto host = ModuleHost::start(composition(), std::move(modules), folder);
    if (!host) throw std::runtime_error(host.error());
    auto accounts = require_service(*(*host)->capabilities(), capability_accounts());
    if (!accounts) throw std::runtime_error("no accounts");
    const RuntimeHandle runtime = (*host)->runtime();
    auto master = wait_for_task(runtime, (*accounts)->create_account("Parents", std::string("nortavine")));
    if (!master || !wait_for_task(runtime, (*accounts)->sign_in_account(master->id, std::string("nortavine"))))
        throw std::runtime_error("no master");
    auto family = wait_for_task(runtime, (*accounts)->create_account("Family", std::nullopt));
    if (!family) throw std::runtime_error("no family");
    if (!wait_for_task(runtime, (*accounts)->sign_in_account(family->id, std::nullopt)))
        throw std::runtime_error("family not signed in");
    return family->id;
}

std::optional<std::string> kept(CredentialStore& store, AccountId account) {
    auto value = store.read("calendar:thesportsdb:" + fmt_account_id(account));
    return value ? *value : std::nullopt;
}

} // namespace

TEST(SportsCardOnAFolder, SavesTheFollowedListAndTheKeyForTheSignedInAccountAndForgetsTheKey) {
    TempDir temp("nortavine-sports-card-");
    const auto folder = temp.path() / "data";
    const AccountId family = household(folder);
    auto store = std::make_shared<MemoryCredentialStore>();

    // A key with the characters that would change a request path is kept as typed, trimmed.
    auto saved = tools::use_sports_card({folder, " nhl ; Soo Greyhounds ,", " my/key?#1 ", false, store});
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->account, "Family");
    EXPECT_THAT(saved->notices, ElementsAre("Sports saved."));
    EXPECT_EQ(saved->status, "Following nhl, Soo Greyhounds. Full seasons from TheSportsDB.");
    EXPECT_TRUE(saved->key_kept);
    EXPECT_EQ(kept(*store, family), "my/key?#1");

    // Another host over the folder: the list is in the preferences, the key is forgotten.
    auto forgotten = tools::use_sports_card({folder, std::nullopt, std::nullopt, true, store});
    ASSERT_TRUE(forgotten) << forgotten.error();
    EXPECT_THAT(forgotten->notices, ElementsAre("TheSportsDB key removed."));
    EXPECT_EQ(forgotten->followed, "nhl, Soo Greyhounds");
    EXPECT_EQ(forgotten->status, "Following nhl, Soo Greyhounds.");
    EXPECT_FALSE(forgotten->key_kept);
    EXPECT_EQ(kept(*store, family), std::nullopt);
}

TEST(SportsCardOnAFolder, NeedsSomeoneSignedInAndAFolder) {
    TempDir temp("nortavine-sports-card-");
    ASSERT_TRUE(prepare_data_folder(temp.path() / "data")); // no account yet
    auto store = std::make_shared<MemoryCredentialStore>();

    auto nobody = tools::use_sports_card({temp.path() / "data", "NHL", "abc", false, store});
    ASSERT_FALSE(nobody);
    EXPECT_THAT(nobody.error(), HasSubstr("nobody is signed in"));
    EXPECT_TRUE(store->read("calendar:thesportsdb").value() == std::nullopt) << "nothing saved for nobody";

    auto missing = tools::use_sports_card({temp.path() / "none", "NHL", std::nullopt, false, store});
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), HasSubstr("it is not a folder"));
}
