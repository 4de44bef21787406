// A restore into the real household modules (accounts, profiles, settings, library and watch
// progress) in one host, as the application runs them.
#include "household_modules.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/storage/storage.hpp"
#include "restore/restore.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace nortavine::norta_account::household_tests {
namespace {

using Json = nlohmann::json;
using household_testing::need;
using household_testing::run_in;

TEST(RestoreHousehold, SnapshotLandsInProfilesSettingsLibraryAndProgress) {
    testing_support::TempDir folder("nortavine-restore-household");
    auto started = ModuleHost::start(composition(), household_testing::household_modules(), folder.path());
    ASSERT_TRUE(started.has_value()) << started.error();
    std::unique_ptr<ModuleHost> owned = std::move(*started);
    ModuleHost& host = *owned;

    auto accounts = need(host, capability_accounts());
    auto master = run_in(host, accounts->create_account("Anna", std::string("hunter2")));
    ASSERT_TRUE(master.has_value());
    ASSERT_TRUE(run_in(host, accounts->sign_in_account(master->id, std::string("hunter2"))).has_value());

    Snapshot snapshot;
    const Json film{{"type", "movie"}, {"id", "tt0111161"}, {"name", "The Film"}, {"releaseInfo", "1994"}};
    snapshot.records = {
        Record{"profiles/kid/meta", Json{{"name", "Pip"}, {"pin", "482193"}}, 10, false},
        Record{"profiles/main/meta", Json{{"name", "Anna's"}}, 10, false},
        Record{"profiles/main/library/tt0111161", film, 10, false},
        Record{"profiles/kid/progress/tt0111161",
               Json{{"id", "tt0111161"}, {"type", "movie"}, {"media", film}, {"position", 600'000}, {"duration", 7'200'000},
                    {"updated", 1'700'000'000'000}},
               10, false},
        Record{"settings/volume", 35, 10, false},
    };
    RestoreEnvironment environment{host.capabilities(), host.runtime(),
                                   StorageLocation{folder.path(), "norta-account"}, host.event_bus()};
    RestoreRequest request;
    request.account = master->id;
    request.website_user = "web-user";
    auto summary = run_in(host, restore_downloaded_snapshot(std::move(environment), std::move(request), snapshot));
    ASSERT_TRUE(summary.has_value()) << summary.error().message;
    EXPECT_EQ(*summary,
              "Restored 2 profiles, 1 library titles, 1 progress entries, 1 preferences/services and 0 add-ons. 0 "
              "unsupported or unavailable records; 0 failed (use Restore website data to retry).");

    auto profiles = run_in(host, need(host, capability_profiles())->list_profiles(master->id));
    ASSERT_TRUE(profiles.is_ready());
    auto pip = std::ranges::find(profiles.value(), std::string("Pip"), &ProfileSummary::name);
    ASSERT_NE(pip, profiles.value().end());
    EXPECT_TRUE(pip->has_pin);

    const IdentityState account = IdentityState::account(master->id);
    auto volume = run_in(host, need(host, capability_preferences())->get_preference(account, "playback.volume"));
    ASSERT_TRUE(volume.is_ready());
    EXPECT_EQ(volume.value(), "35");
    const MediaId title{MediaIdKind::Imdb, "tt0111161"};
    auto saved = run_in(host, need(host, capability_library())->is_saved(account, title));
    ASSERT_TRUE(saved.is_ready());
    EXPECT_TRUE(saved.value());
    const IdentityState kid = IdentityState::profile(master->id, pip->id);
    auto resume = run_in(host, need(host, capability_progress())->resume_entry(kid, title, std::nullopt));
    ASSERT_TRUE(resume.is_ready());
    EXPECT_EQ(resume.value().position, std::chrono::minutes(10));

    // The PIN was handed over and stored hashed: no file under the data folder holds it.
    owned.reset();
    close_cached_connections(folder.path());
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("482193"), std::string::npos) << file.path();
    }
}

} // namespace
} // namespace nortavine::norta_account::household_tests
