// The household of the stored-addresses tests: one real host with the accounts, profiles, Plex,
// Jellyfin/Emby, Live TV, library, watch-progress and downloads modules over a fresh data
// folder and one credential store in memory, an account with a profile signed in and entered,
// and that profile connected through the Connection cards to a fake Plex, a fake Jellyfin and a
// fake Xtream provider on 127.0.0.1. The host's services are reached only through this class,
// so that the tests themselves stay light to compile.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"

#include "fake_jellyfin_server.hpp"
#include "fake_plex_server.hpp"
#include "fake_sign_in_clock.hpp"
#include "fake_xtream_server.hpp"
#include "log_capture.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nortavine {

class ModuleHost;
class MemoryCredentialStore;

namespace secrets_testing {

using Plex = plex_testing::FakePlexServer;
using Jellyfin = media_server_testing::FakeJellyfinServer;
using Xtream = testing_support::FakeXtreamServer;

// The password of the household's account.
inline constexpr std::string_view kHouseholdPassword = "HomePass-z9x1";

// What the household met on its way: a title of each server and the stream each offered.
struct Visited {
    MediaRef plex_film;
    MediaRef jellyfin_film;
    MediaRef channel;
    std::string plex_stream;
    std::string jellyfin_stream;
    std::string channel_stream;
};

// A download as the account's database keeps it.
struct StoredDownload {
    std::string url;
    std::filesystem::path path;
    std::string status;
};

// A server's answer to a GET.
struct Reply {
    int status = 0;
    std::string body;
};

class Endings;

class SecretsHousehold : public ::testing::Test {
protected:
    SecretsHousehold();
    ~SecretsHousehold() override;
    void SetUp() override;
    void TearDown() override;

    // Browses the three servers, saves a title of each to the library, watches one of each
    // and downloads the Plex and the Jellyfin film; returns when all of it is stored.
    Visited browse_save_watch_download();

    // The household's saved titles and its "Continue watching", as their services give them.
    std::vector<MediaRef> saved_titles() const;
    std::vector<ProgressEntry> recent_entries() const;
    // The downloads the account's database holds.
    std::vector<StoredDownload> stored_downloads() const;
    // Every entry of the credential store, one after another.
    std::string credential_store_text() const;

    // GETs what was stored with the shared HTTP client, as the player and the picture loader
    // do: a reference is first resolved by the module that owns it for the household, any
    // other address is asked for as it is. The error's text when there was no answer.
    std::expected<Reply, std::string> load(const std::string& stored) const;

    // Stops the host: every database is written back and closed.
    void stop_host();
    // Stops the host and starts it again over the same data folder and credential store, as
    // the application closes and opens again, and signs the household in again.
    void restart_host();
    const std::filesystem::path& data_folder() const { return data_.path(); }

    // Every log line from the host's start on.
    testing_support::LogCapture log_;
    Plex plex_;
    Jellyfin jellyfin_;
    Xtream xtream_;

private:
    void start_host();

    testing_support::FakeSignInClock clock_;
    std::shared_ptr<MemoryCredentialStore> credentials_;
    std::shared_ptr<Endings> endings_;
    testing_support::TempDir data_{"nortavine-secrets"};
    std::unique_ptr<ModuleHost> host_;
    IdentityState who_;
};

} // namespace secrets_testing
} // namespace nortavine
