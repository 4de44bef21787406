// Test helpers: a scripted TMDB on 127.0.0.1, a credential store that can be made to fail,
// and the tmdb module started by a real host beside a fake accounts module.
#pragma once

#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/tmdb_discover.hpp"
#include "nortavine/system/credential_store.hpp"

#include "fake_accounts.hpp"
#include "module_start.hpp"
#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {
class HostedModule;
}

namespace nortavine::tmdb_testing {

using testing_support::FakeAccounts;
using testing_support::LogCapture;
using testing_support::master;
using testing_support::master_account;
using testing_support::master_profile;
using testing_support::SeenRequest;
using testing_support::StartFailure;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::unreachable_address;
using testing_support::user;
using testing_support::user_account;

// TMDB on 127.0.0.1, answering by path (the query is not matched), with enough threads for
// every request of an episode wave at once.
class FakeTmdb : public testing_support::ScriptedServer {
public:
    FakeTmdb() : ScriptedServer(24) {}
};

struct HarnessOptions {
    bool with_accounts = true; // a fake Accounts@1 beside the module
    bool with_store = true;    // false: the module gets no credential store at all
};

// The tmdb module started by a real host with the build's composition, talking to `tmdb`.
class Harness {
public:
    explicit Harness(const FakeTmdb& tmdb, HarnessOptions options = {});
    explicit Harness(std::string api_address, HarnessOptions options = {});
    ~Harness();

    std::shared_ptr<MetadataEnrichmentService> enrichment() const;
    std::shared_ptr<EpisodeIdsService> episodes() const;
    std::shared_ptr<CatalogSourceService> catalogs() const;
    std::shared_ptr<YearCatalogSourceService> years() const;
    std::shared_ptr<CollectionResolverService> resolver() const;
    std::shared_ptr<TmdbDiscoverService> discover() const;
    std::shared_ptr<ConnectionService> connection() const;
    // Whether the registry holds a service under the key ("Name@1").
    bool provides(std::string_view key) const;

    // Run a task on the host's runtime and wait for its result (one overload per result type,
    // so that the test files do not compile the runtime's machinery again).
    ServiceOutcome<MediaId> run(Task<ServiceOutcome<MediaId>> task);
    ServiceOutcome<TitleExtras> run(Task<ServiceOutcome<TitleExtras>> task);
    ServiceOutcome<std::vector<EpisodeImdbId>> run(Task<ServiceOutcome<std::vector<EpisodeImdbId>>> task);
    ServiceOutcome<std::vector<CatalogInfo>> run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task);
    ServiceOutcome<CatalogPage> run(Task<ServiceOutcome<CatalogPage>> task);
    ServiceOutcome<std::vector<MediaRef>> run(Task<ServiceOutcome<std::vector<MediaRef>>> task);
    ServiceOutcome<std::optional<std::uint64_t>> run(Task<ServiceOutcome<std::optional<std::uint64_t>>> task);
    ServiceResult<ConnectionCard> run(Task<ServiceResult<ConnectionCard>> task);
    ServiceResult<std::string> run(Task<ServiceResult<std::string>> task);

    // Stores a key the way a submit would, but without asking TMDB.
    void store_key(std::string_view entry, std::string_view key) { (void)credentials->write(entry, key); }

    const std::filesystem::path& data_folder() const;

    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();

private:
    template <class T>
    T wait(Task<T> task);
    std::unique_ptr<testing_support::HostedModule> hosted_;
};

// Starts the tmdb module under a composition that declares only `provides` for it.
StartFailure start_with_only(std::vector<std::string_view> provides);

// The image base the harness's module uses.
inline constexpr std::string_view kImages = "http://images.test";
std::string image(std::string_view size, std::string_view path);

} // namespace nortavine::tmdb_testing
