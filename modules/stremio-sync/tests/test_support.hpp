// Test helpers: a scripted account API on 127.0.0.1, catalogue and source add-on lists kept in
// memory, and the stremio-sync module started by a real host beside them.
#pragma once

#include "adapters/link_store.hpp"
#include "nortavine/contracts/services/addon_sync.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/source_addons.hpp"

#include "fake_accounts.hpp"
#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace nortavine {
class ModuleHost;
}
namespace nortavine::testing_support {
class HostedModule;
}

namespace nortavine::stremio_sync_testing {

using stremio_sync::SyncedPair;
using testing_support::LogCapture;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::unreachable_address;

using testing_support::SeenRequest;

// The signed-in account is the fake household's master; the user account is a second one.
using testing_support::master;
using testing_support::master_account;
using testing_support::user_account;

// The account API on 127.0.0.1: answers POST /api/<method> with the reply set for the method (a
// 404 with "{}" otherwise) and keeps every request.
class FakeAccountApi : public testing_support::ScriptedServer {
public:
    FakeAccountApi() : ScriptedServer(4) {}
    void reply(const std::string& method, std::string body, int status = 200) {
        serve("POST /api/" + method, std::move(body), status);
    }
    std::vector<SeenRequest> requests_to(const std::string& method) const {
        return ScriptedServer::requests_to("POST /api/" + method);
    }
};

// One add-on list in memory: its addresses in install order, and every add and remove asked.
struct FakeList {
    mutable std::mutex mutex;
    std::vector<std::string> installed;
    std::set<std::string> refused;      // adds of these fail
    std::set<std::string> remove_fails; // removals of these fail
    bool list_fails = false;
    std::vector<std::string> calls; // "add <url>", "remove <url>"

    std::vector<std::string> snapshot() const;
    std::vector<std::string> calls_made() const;
    bool add(const std::string& url);
    bool remove(const std::string& url);
};

class FakeCatalogAddons final : public CatalogAddonsService {
public:
    std::shared_ptr<FakeList> list = std::make_shared<FakeList>();
    Task<ServiceResult<std::vector<AddonListing>>> list_catalog_addons(IdentityState identity) override;
    Task<ServiceResult<AddonListing>> add_catalog_addon(IdentityState identity, std::string address) override;
    Task<ServiceResult<void>> remove_catalog_addon(IdentityState identity, std::string manifest_address) override;
};

class FakeSourceAddons final : public SourceAddonsService {
public:
    std::shared_ptr<FakeList> list = std::make_shared<FakeList>();
    Task<ServiceOutcome<std::vector<InstalledAddon>>> list_source_addons(IdentityState identity) override;
    Task<ServiceResult<InstalledAddon>> add_source_addon(IdentityState identity, std::string address) override;
    Task<ServiceResult<void>> remove_source_addon(IdentityState identity, std::string url) override;
};

struct HarnessOptions {
    bool with_sources = true;
    std::string api_address; // empty: the fake API's
};

// The module under a real host, with the fake lists, the fake API and a clock the test sets.
class Harness {
public:
    explicit Harness(HarnessOptions options = {});
    ~Harness();

    std::shared_ptr<AddonSyncService> sync() const;
    RuntimeHandle runtime() const;
    ModuleHost& host() const;

    // Each waits for the task on the runtime (compiled once, in the support file).
    ServiceOutcome<LinkStatus> run(Task<ServiceOutcome<LinkStatus>> task);
    ServiceResult<LinkStatus> run(Task<ServiceResult<LinkStatus>> task);
    ServiceResult<void> run(Task<ServiceResult<void>> task);
    ServiceResult<SyncReport> run(Task<ServiceResult<SyncReport>> task);
    std::expected<void, StorageError> run(Task<std::expected<void, StorageError>> task);
    std::expected<stremio_sync::SyncedSet, StorageError> run(
        Task<std::expected<stremio_sync::SyncedSet, StorageError>> task);

    // The database's schema version.
    std::int64_t user_version(AccountId id = master_account());

    // The link store over the module's own files, for seeding and reading them directly.
    stremio_sync::LinkStore links() const;
    std::filesystem::path database(AccountId id = master_account()) const;
    const std::filesystem::path& data_folder() const;
    // A linked account with the session "secret-session-<account id>" stored, `synced` set to `pairs` and the last
    // sync `age` seconds before now (never synced when negative).
    void seed_link(std::vector<SyncedPair> pairs, std::int64_t age = 7200, AccountId id = master_account());
    std::vector<SyncedPair> synced(AccountId id = master_account());
    LinkStatus status(AccountId id = master_account());

    // Waits until `count` automatic syncs have ended since the harness started.
    void wait_automatic(int count);

    // The next read of the module's clock waits until release_clock() (or the harness ends);
    // wait_clock_held() waits until a read is waiting there, false when none came in time.
    void hold_next_clock_read();
    bool wait_clock_held();
    void release_clock();

    FakeAccountApi api;
    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    std::shared_ptr<FakeCatalogAddons> catalog = std::make_shared<FakeCatalogAddons>();
    std::shared_ptr<FakeSourceAddons> sources = std::make_shared<FakeSourceAddons>();
    std::atomic<std::int64_t> now{1'700'000'000};

private:
    std::mutex ended_mutex_;
    std::condition_variable ended_signal_;
    int ended_ = 0;
    std::mutex clock_mutex_;
    std::condition_variable clock_signal_;
    bool clock_armed_ = false;
    bool clock_waiting_ = false;
    bool clock_open_ = true;
    std::unique_ptr<testing_support::HostedModule> hosted_;
};

// Collection reply bodies.
std::string collection_of(const std::vector<std::string>& descriptors);
std::string bare(const std::string& url);          // no manifest: both lists
std::string catalog_only(const std::string& url);  // a movie catalogue
std::string stream_only(const std::string& url);   // streams for movies by IMDb id
std::string both_lists(const std::string& url);    // a movie catalogue and series streams for "tt"
std::string neither_list(const std::string& url);  // only a "tv" catalogue

} // namespace nortavine::stremio_sync_testing
