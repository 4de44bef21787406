// Test helpers: scripted add-ons on 127.0.0.1, a temporary data folder, the sources module
// started by a real host beside fake preferences, anime index and source providers, and
// running tasks.
#pragma once

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/anime_index.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/contracts/services/subtitles.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"

#include "fake_addon.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace nortavine::testing_support {

// A manifest text with the given name and resources (a JSON array text).
std::string manifest_json(std::string_view name, std::string_view resources = R"(["stream","subtitles"])",
                          std::string_view types = R"(["movie","series"])", std::string_view id_prefixes = R"(["tt"])");

// Preferences@1 from a table; counts the reads.
class FakePreferences final : public PreferencesService {
public:
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState identity, std::string key) override;
    Task<ServiceResult<void>> set_preference(IdentityState identity, std::string key, std::string value) override;
    void set(std::string key, std::string value);
    std::atomic<bool> failing{false};
    std::atomic<int> reads{0};

private:
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
};

class FakeAnimeIndex final : public AnimeIndexService {
public:
    Task<AnimeInfo> lookup(MediaId title) override;
    std::atomic<bool> anime{false};
    std::atomic<int> lookups{0};
};

// A source provider answering a fixed outcome, after an optional delay.
class FakeProvider final : public SourceProviderService {
public:
    explicit FakeProvider(ServiceOutcome<std::vector<SourceEntry>> answer) : answer_(std::move(answer)) {}
    Task<ServiceOutcome<std::vector<SourceEntry>>> sources(IdentityState identity, MediaRef title,
                                                           std::optional<EpisodeRef> episode) override;
    std::chrono::milliseconds delay{0};
    std::optional<std::pair<MediaRef, std::optional<EpisodeRef>>> last_request() const;

private:
    ServiceOutcome<std::vector<SourceEntry>> answer_;
    mutable std::mutex mutex_;
    std::optional<std::pair<MediaRef, std::optional<EpisodeRef>>> last_;
};

struct HarnessOptions {
    bool with_preferences = true;
    bool with_anime_index = true;
    // Providers by capability key ("SourceProviderDownloads@1", ...).
    std::vector<std::pair<std::string, std::shared_ptr<SourceProviderService>>> providers;
};

// The sources module started by a real host with the fakes beside it.
class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    std::shared_ptr<SourcesService> sources() const;
    std::shared_ptr<SubtitlesService> subtitles() const;
    std::shared_ptr<SourceAddonsService> addons() const;

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task), std::chrono::seconds(60));
    }

    // Installs the add-on through SourceAddons@1 and fails the test when that fails.
    void install(const std::string& url, IdentityState identity);
    // Writes the add-on's row straight into the account's store (for add-ons that are down).
    void store_addon(const std::string& url, IdentityState identity);

    RuntimeHandle host_runtime() const { return host_->runtime(); }
    const std::filesystem::path& data_folder() const { return data_.path(); }
    std::filesystem::path database(const IdentityState& identity) const;
    std::string start_failure;

    std::shared_ptr<FakePreferences> preferences = std::make_shared<FakePreferences>();
    std::shared_ptr<FakeAnimeIndex> anime = std::make_shared<FakeAnimeIndex>();

private:
    TempDir data_{"nortavine-sources"};
    std::vector<CompositionEntry> table_;
    std::vector<std::string> provider_keys_;
    std::unique_ptr<ModuleHost> host_;
};

IdentityState test_account();
IdentityState test_profile();

MediaRef movie(std::string imdb_id);
MediaRef series(std::string imdb_id);

// A stream object text for a stream reply.
std::string stream_json(std::string_view name, std::string_view title, std::string_view url);

} // namespace nortavine::testing_support
