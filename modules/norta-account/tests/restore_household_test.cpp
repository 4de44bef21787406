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

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <fstream>
#include <iostream>
#include <iterator>

namespace nortavine::norta_account::household_tests {
namespace {

using Json = nlohmann::json;
using household_testing::need;
using household_testing::run_in;

// The household modules in one host, with the master account "Anna" made and signed in.
struct SignedInHousehold {
    // Each step throws when it fails, because googletest's ASSERT macros cannot be used in a
    // constructor. The exception fails the test that builds the household.
    explicit SignedInHousehold(const char* name) : folder(name) {
        auto started = ModuleHost::start(composition(), household_testing::household_modules(), folder.path());
        if (!started) throw std::runtime_error("the host did not start: " + started.error());
        host = std::move(*started);
        auto accounts = need(*host, capability_accounts());
        auto made = run_in(*host, accounts->create_account("Anna", std::string("hunter2")));
        if (!made) throw std::runtime_error("the master account was not made");
        master = std::move(*made);
        // Signing in needs the id that creating the account returned, so the two cannot change
        // places.
        if (!run_in(*host, accounts->sign_in_account(master.id, std::string("hunter2"))))
            throw std::runtime_error("the master account did not sign in");
    }
    // The folder is declared before the host, so it is destroyed after it: the modules still have
    // their data folder while they shut down.
    testing_support::TempDir folder;
    std::unique_ptr<ModuleHost> host;
    AccountSummary master;
};

TEST(RestoreHousehold, SnapshotLandsInProfilesSettingsLibraryAndProgress) {
    SignedInHousehold household("nortavine-restore-household");
    ModuleHost& host = *household.host;
    const testing_support::TempDir& folder = household.folder;
    const AccountSummary* master = &household.master;

    // "kid" has a PIN and "main" has none, so "main" lands in the account's default scope and
    // "kid" in a local profile of its own. The look-ups below depend on this: the film is sought
    // under the account, the progress under the profile.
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
    // The restore keeps its own data under the same folder as the household modules, so the search
    // for the PIN at the end covers its files as well.
    RestoreEnvironment environment{host.capabilities(), host.runtime(),
                                   StorageLocation{folder.path(), "norta-account"}, host.event_bus()};
    RestoreRequest request;
    request.account = master->id;
    request.website_user = "web-user";
    auto summary = run_in(host, restore_downloaded_snapshot(std::move(environment), std::move(request), snapshot));
    ASSERT_TRUE(summary.has_value()) << summary.error().message;
    EXPECT_EQ(*summary,
              "Restored 2 profiles, 1 library title, 1 progress entry and 1 preference/service.");

    auto profiles = run_in(host, need(host, capability_profiles())->list_profiles(master->id));
    ASSERT_TRUE(profiles.is_ready());
    // The profile is looked up by name because its local id is not the website's "kid". The
    // iterator points into `profiles`, which must stay alive until the id is read for the kid's
    // scope.
    auto pip = std::ranges::find(profiles.value(), std::string("Pip"), &ProfileSummary::name);
    ASSERT_NE(pip, profiles.value().end());
    EXPECT_TRUE(pip->has_pin);

    const IdentityState account = IdentityState::account(master->id);
    // The record holds the number 35 under "volume"; the settings module returns it as the text
    // "35" under its own key.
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
    // The position in the record is in milliseconds: 600,000 ms is 10 minutes.
    EXPECT_EQ(resume.value().position, std::chrono::minutes(10));

    // The PIN was handed over and stored hashed: no file under the data folder holds it.
    household.host.reset();
    // The host was reset first, so no module still writes while the files are read. From that
    // reset on, the reference `host` dangles and must not be used.
    close_cached_connections(folder.path());
    // The walk takes in the files of every module, not just those of the restore.
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder.path())) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        // The file is read as raw bytes, so a PIN in plain text would be found inside a database
        // file too. The extra parentheses keep the line from being parsed as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("482193"), std::string::npos) << file.path();
    }
}


// A snapshot just under every cap: each kind is written in bulk, so the whole restore takes
// seconds rather than a call and a transaction per record.
TEST(RestoreHousehold, SnapshotJustUnderEveryCapIsWrittenWholeWithinSeconds) {
    SignedInHousehold household("nortavine-restore-household-full");
    ModuleHost& host = *household.host;
    const testing_support::TempDir& folder = household.folder;
    const AccountSummary* master = &household.master;

    // 63 website profiles: "main" without PIN takes the default scope, the others carry PINs
    // (the profiles service keeps eight in all, so "p1" is one of the imported ones).
    constexpr std::size_t kProfiles = kMaxRestoredProfiles - 1;
    // Settings and titles stay one below their caps, so nothing may be dropped. The progress count
    // fills the snapshot up to one below its cap in all: 63 profiles + 299 settings + 4,999 titles
    // + 4,638 progress entries = 9,999 of 10,000 records.
    constexpr std::size_t kSettings = kMaxRestoredSettings - 1;
    constexpr std::size_t kTitles = kMaxRestoredSavedTitles - 1;
    constexpr std::size_t kProgress = 4'638;
    Snapshot snapshot;
    snapshot.records.push_back(Record{"profiles/main/meta", Json{{"name", "Anna's"}}, 10, false});
    // Counting starts at 1 because "main" is already in: "p1" to "p62" make it 63.
    for (std::size_t i = 1; i < kProfiles; ++i)
        snapshot.records.push_back(Record{fmt::format("profiles/p{}/meta", i),
                                          Json{{"name", fmt::format("Kid {}", i)}, {"pin", "4821"}}, 10, false});
    snapshot.records.push_back(Record{"settings/volume", 35, 10, false});
    // These names are no settings the application knows. They fill the settings up to their cap,
    // but only the volume counts as restored below.
    for (std::size_t i = 1; i < kSettings; ++i)
        snapshot.records.push_back(Record{fmt::format("settings/custom{}", i), Json(i), 10, false});
    // Even numbers go to "main" and odd ones to "p1", so both the default scope and a profile's
    // scope get a bulk write.
    auto owner = [](std::size_t i) { return i % 2 == 0 ? std::string("main") : std::string("p1"); };
    auto film = [](std::size_t i) {
        const std::string id = fmt::format("tt{}", 1'000'000 + i);
        return Json{{"type", "movie"}, {"id", id}, {"name", "Film " + id}, {"releaseInfo", "1994"}};
    };
    // The key and the value carry the same title number, and the progress records below reuse
    // these numbers and owners.
    for (std::size_t i = 0; i < kTitles; ++i)
        snapshot.records.push_back(
            Record{fmt::format("profiles/{}/library/tt{}", owner(i), 1'000'000 + i), film(i), 10, false});
    for (std::size_t i = 0; i < kProgress; ++i)
        snapshot.records.push_back(Record{fmt::format("profiles/{}/progress/tt{}", owner(i), 1'000'000 + i),
                                          Json{{"id", fmt::format("tt{}", 1'000'000 + i)},
                                               {"type", "movie"},
                                               {"media", film(i)},
                                               {"position", 600'000},
                                               {"duration", 7'200'000},
                                               {"updated", 1'700'000'000'000 + static_cast<std::int64_t>(i)}},
                                          10, false});

    RestoreEnvironment environment{host.capabilities(), host.runtime(),
                                   StorageLocation{folder.path(), "norta-account"}, host.event_bus()};
    RestoreRequest request;
    request.account = master->id;
    request.website_user = "web-user";
    // Only the restore is timed, not the start of the host or the building of the snapshot. The
    // steady clock does not jump when the system time is set.
    const auto began = std::chrono::steady_clock::now();
    auto counts = run_in(host, restore_snapshot(std::move(environment), std::move(request), snapshot));
    const auto took = std::chrono::steady_clock::now() - began;
    std::cout << "full restore took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms\n";
    ASSERT_TRUE(counts.has_value()) << counts.error().message;
    // About 5 s in the sanitizer build on a developer's machine, where writing each record in a
    // transaction of its own took 47 s: the bound leaves room for a slow, loaded one.
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_EQ(counts->profiles, kProfilesPerAccount);
    EXPECT_EQ(counts->library_titles, kTitles);
    EXPECT_EQ(counts->progress_entries, kProgress);
    EXPECT_EQ(counts->preferences_services, 1u);
    // Of the 63 profiles 8 are imported, and the other 55 count as failed, not as dropped: they
    // were within the snapshot's cap.
    EXPECT_EQ(counts->failed, kProfiles - kProfilesPerAccount) << "the profiles past the account's limit";
    EXPECT_EQ(counts->dropped, 0u);

    auto profiles = run_in(host, need(host, capability_profiles())->list_profiles(master->id));
    ASSERT_TRUE(profiles.is_ready());
    // "Kid 1" is the local copy of "p1", the owner of the odd-numbered records.
    auto kid = std::ranges::find(profiles.value(), std::string("Kid 1"), &ProfileSummary::name);
    ASSERT_NE(kid, profiles.value().end());
    const IdentityState account = IdentityState::account(master->id);
    const IdentityState kid_scope = IdentityState::profile(master->id, kid->id);
    auto library = need(host, capability_library());
    auto in_account = run_in(host, library->list_saved(account));
    auto in_kid = run_in(host, library->list_saved(kid_scope));
    ASSERT_TRUE(in_account.is_ready());
    ASSERT_TRUE(in_kid.is_ready());
    // Even numbers from 0 to 4,998 give 2,500 titles in the account and odd ones 2,499 in the
    // kid's scope, 4,999 together.
    EXPECT_EQ(in_account.value().size() + in_kid.value().size(), kTitles);
    auto progress = need(host, capability_progress());
    // The first two and the last two entries are read back, 0, 1, 4,636 and 4,637. Each pair has
    // an even and an odd number, so both scopes are checked at both ends of the bulk write.
    for (std::size_t i : {std::size_t{0}, std::size_t{1}, kProgress - 2, kProgress - 1}) {
        const MediaId title{MediaIdKind::Imdb, fmt::format("tt{}", 1'000'000 + i)};
        auto resume = run_in(host, progress->resume_entry(i % 2 == 0 ? account : kid_scope, title, std::nullopt));
        ASSERT_TRUE(resume.is_ready()) << i;
        EXPECT_EQ(resume.value().position, std::chrono::minutes(10)) << i;
    }
    auto volume = run_in(host, need(host, capability_preferences())->get_preference(account, "playback.volume"));
    ASSERT_TRUE(volume.is_ready());
    EXPECT_EQ(volume.value(), "35");
}

} // namespace
} // namespace nortavine::norta_account::household_tests
