// The household's host, its sign-ins, and its credential store.
#include "secrets_household.hpp"

#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "nortavine/modules/media_server.hpp"
#include "nortavine/modules/plex.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/watch_progress.hpp"

#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/system/credential_store.hpp"

#include "secrets_host.hpp"

namespace nortavine::secrets_testing {

// Both objects are made once for each test and outlive any single host, so a restarted host finds
// the same credentials and adds to the same endings.
SecretsHousehold::SecretsHousehold()
    : credentials_(std::make_shared<MemoryCredentialStore>()), endings_(std::make_shared<Endings>()) {}

// Defined here because the header only forward-declares ModuleHost, and a unique_ptr can delete
// its object only where the type is complete.
SecretsHousehold::~SecretsHousehold() = default;

// Used for the first start and for restarts. An ASSERT that fails in here returns from this
// function alone, so each caller checks HasFatalFailure before it touches `host_`.
void SecretsHousehold::start_host() {
    LinkedModules modules;
    PlexOptions plex_options;
    plex_options.account_address = plex_.address();
    plex_options.clock = clock_.clock();
    LiveTvOptions live_options;
    // Live TV sees one fixed time, the fake provider's own, so what it shows does not depend on
    // the day the test runs.
    live_options.unix_clock = [] { return Xtream::kNow; };
    DownloadsOptions download_options;
    // Holds its own share of the endings rather than `this`, so the callback stays valid for as
    // long as the module keeps it.
    download_options.on_download_ended = [endings = endings_](std::int64_t, std::string_view status) {
        endings->add(status);
    };
    modules.emplace_back("accounts", new_accounts_module(credentials_));
    modules.emplace_back("profiles", new_profiles_module());
    modules.emplace_back("plex", new_plex_module(credentials_, std::move(plex_options)));
    modules.emplace_back("media-server", new_media_server_module(credentials_));
    modules.emplace_back("live-tv", new_live_tv_module(credentials_, std::move(live_options)));
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("watch-progress", new_watch_progress_module());
    modules.emplace_back("downloads", new_downloads_module(std::move(download_options)));
    auto started = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    ASSERT_TRUE(started.has_value()) << started.error();
    // Reached only after a successful start; when the start fails, `host_` stays null.
    host_ = std::move(*started);
    const ModuleHost& host = *host_;
    for (const char* id : {"accounts", "profiles", "plex", "media-server", "live-tv", "library", "watch-progress",
                           "downloads"})
        ASSERT_EQ(host.module_start_status(id), (ModuleStatus{true, {}})) << id;
}

void SecretsHousehold::SetUp() {
    start_host();
    // Without this check a failed start would go on to dereference a null `host_`.
    ASSERT_FALSE(HasFatalFailure());
    const ModuleHost& host = *host_;

    // The household: an account and a profile in it, signed in and entered.
    auto accounts = service<AccountsService>(host, "Accounts@1");
    auto profiles = service<ProfilesService>(host, "Profiles@1");
    auto account = run(host, accounts->create_account("Household", std::string(kHouseholdPassword)));
    ASSERT_TRUE(account) << account.error().message;
    ASSERT_TRUE(run(host, accounts->sign_in_account(account->id, std::string(kHouseholdPassword))));
    auto profile = run(host, profiles->create_profile(account->id, "Sam", false));
    ASSERT_TRUE(profile) << profile.error().message;
    ASSERT_TRUE(run(host, profiles->enter_profile(account->id, profile->id, std::nullopt)));
    // Kept for the whole test: the visits act as this identity, and restart_host signs in again
    // from its ids.
    who_ = host.current_session();
    ASSERT_EQ(who_, IdentityState::profile(account->id, profile->id));

    // Each server signed in to through its Connection card, as the settings page does.
    auto plex = service<ConnectionService>(host, "ConnectionPlex@1");
    ASSERT_EQ(run(host, plex->action(who_, "connect")), ServiceResult<std::string>(std::string()));
    // A successful connect action does not yet mean a connected card, so the card is asked again
    // until it says so or the wait runs out.
    ASSERT_TRUE(eventually([&] {
        auto card = run(host, plex->card(who_));
        return card && card->connected;
    })) << "Plex did not connect";
    FieldValues jellyfin_form{{"server", jellyfin_.address()},
                              {"username", std::string(Jellyfin::kUserName)},
                              {"password", std::string(Jellyfin::kPassword)}};
    // The exact text is compared, so a form that was accepted with another message fails as well.
    ASSERT_EQ(run(host, service<ConnectionService>(host, "ConnectionJellyfin@1")->submit(who_, std::move(jellyfin_form))),
              ServiceResult<std::string>("Connected to Den."));
    auto iptv = service<ConnectionService>(host, "ConnectionIptv@1");
    FieldValues xtream_form{{"server", xtream_.address()},
                            {"username", std::string(Xtream::kUserName)},
                            {"password", std::string(Xtream::kPassword)}};
    ASSERT_EQ(run(host, iptv->submit(who_, std::move(xtream_form))),
              ServiceResult<std::string>("Live TV connected: 2 channels."));
    // A second submit to the same card, with only the guide link filled in. It comes after the
    // provider is connected, and only its success is checked.
    ASSERT_TRUE(run(host, iptv->submit(who_, FieldValues{{"guides", xtream_.extra_guide_link()}})));
}

// Resetting an empty pointer does nothing, so this also works after a test has called stop_host
// itself.
void SecretsHousehold::TearDown() { host_.reset(); }

// Leaves `host_` null: until restart_host, only what does without the host may be called, such as
// data_folder, credential_store_text and stored_downloads.
void SecretsHousehold::stop_host() { host_.reset(); }

void SecretsHousehold::restart_host() {
    // The old host has to go first. start_host replaces `host_` only once the new one runs, so
    // otherwise two hosts would have the same data folder open at once.
    host_.reset();
    start_host();
    ASSERT_FALSE(HasFatalFailure());
    // `who_` still holds the identity from SetUp; its account id must be set, as it is
    // dereferenced unchecked.
    const AccountId account = *who_.account_id();
    ASSERT_TRUE(run(*host_, service<AccountsService>(*host_, "Accounts@1")
                                ->sign_in_account(account, std::string(kHouseholdPassword))));
    ASSERT_TRUE(run(*host_, service<ProfilesService>(*host_, "Profiles@1")
                                ->enter_profile(account, who_.profile_id(), std::nullopt)));
    // The ids must have survived the restart: a session with another account or profile would make
    // `who_` useless to the later calls.
    ASSERT_EQ(host_->current_session(), who_);
}

std::string SecretsHousehold::credential_store_text() const {
    std::string text;
    // An entry that cannot be read, or is gone, adds just an empty line, and a failed listing
    // gives an empty text. Entries "a" and "b" give "a", a line break, "b" and a line break.
    for (const auto& name : credentials_->list("").value_or(std::vector<std::string>{}))
        text += credentials_->read(name).value_or(std::nullopt).value_or("") + "\n";
    return text;
}

} // namespace nortavine::secrets_testing
