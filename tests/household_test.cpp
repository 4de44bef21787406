// The accounts, profiles and settings modules together in one host, as the application runs them.
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/settings.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace nortavine {
namespace {

// Moves the task into the host's runtime and blocks the test's thread until it has finished, so
// the steps below run strictly one after another.
template <class T>
T run(ModuleHost& host, Task<T> task) {
    return wait_for_task(host.runtime(), std::move(task));
}

TEST(Household, TheThreeModulesServeOneSignedInHousehold) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    auto folder = std::filesystem::temp_directory_path() / ("nortavine-household-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, so the accounts start from
    // nothing. A folder that does not exist is no error here.
    std::filesystem::remove_all(folder);
    {
        // The host lives in this inner block, so it is destroyed before the folder is removed
        // below.
        LinkedModules modules;
        modules.emplace_back("accounts", new_accounts_module(std::make_shared<MemoryCredentialStore>()));
        modules.emplace_back("profiles", new_profiles_module());
        modules.emplace_back("settings", new_settings_module());
        auto started = ModuleHost::start(composition(), std::move(modules), folder);
        ASSERT_TRUE(started.has_value()) << started.error();
        // `started` keeps owning the host; this reference holds until the block ends.
        ModuleHost& host = **started;
        for (auto id : {"accounts", "profiles", "settings"})
            EXPECT_EQ(host.module_start_status(id), (ModuleStatus{true, {}})) << id;
        auto reader = host.capabilities();
        auto accounts = require_service(*reader, capability_accounts());
        auto profiles = require_service(*reader, capability_profiles());
        auto import = require_service(*reader, capability_profile_import());
        auto preferences = require_service(*reader, capability_preferences());
        // A missing service ends the test here, because everything below dereferences these
        // results without asking again.
        ASSERT_TRUE(accounts && profiles && import && preferences);
        EXPECT_TRUE(host.surface_status("accounts").ready);
        EXPECT_TRUE(host.surface_status("profiles").ready);
        EXPECT_TRUE(host.surface_status("settings").ready);

        auto master = run(host, (*accounts)->create_account("Anna", "hunter2"));
        ASSERT_TRUE(master.has_value());
        ASSERT_TRUE(run(host, (*accounts)->sign_in_account(master->id, "hunter2")).has_value());
        // Signing in alone makes the session the account's own, with no profile in it yet.
        EXPECT_EQ(host.current_session(), IdentityState::account(master->id));

        auto kid = run(host, (*profiles)->create_profile(master->id, "Kid", true));
        ASSERT_TRUE(kid.has_value());
        ASSERT_TRUE(run(host, (*profiles)->enter_profile(master->id, kid->id, std::nullopt)).has_value());
        // A copy of the session as it is now, used as the profile's identity in the calls that
        // follow.
        const IdentityState in_kid = host.current_session();
        EXPECT_EQ(in_kid, IdentityState::profile(master->id, kid->id));
        // The `true` given to create_profile as its third argument is what comes back here.
        EXPECT_EQ(run(host, (*profiles)->profile_is_kids(in_kid)), true);

        ASSERT_TRUE(
            run(host,
                (*preferences)->set_preference(IdentityState::account(master->id), "appearance.card-size", "large"))
                .has_value());
        ASSERT_TRUE(run(host, (*preferences)->set_preference(in_kid, "home.trailers", "off")).has_value());
        // Set under the account's identity and read under the profile's: "large" must come through
        // although the profile never set it itself.
        auto card = run(host, (*preferences)->get_preference(in_kid, "appearance.card-size"));
        ASSERT_TRUE(card.is_ready());
        EXPECT_EQ(card.value(), "large");

        (*accounts)->sign_out_account();
        // Signing out from inside the profile drops both at once: the session goes straight to
        // anonymous, not back to the account.
        EXPECT_TRUE(host.current_session().is_anonymous());
        // The account's id is still a real one, so this answer depends on the session and not on
        // an unknown account.
        EXPECT_TRUE(run(host, (*profiles)->list_profiles(master->id)).is_signed_out());
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace nortavine
