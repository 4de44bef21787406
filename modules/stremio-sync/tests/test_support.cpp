/*
 * Runs the sync module in a hosted module set whose add-on services are in-memory fakes, with a
 * clock and a data folder that tests control. The fakes keep their state in mutex-guarded lists,
 * so a test can inspect what the module did while tasks run on the runtime. Seeding and reading
 * helpers bypass the module's service and open a link store over the same data folder and
 * credentials. To stop a sync midway, a test arms the clock, starts the work, waits until the read
 * is held, then releases it. The closing functions build the JSON collection bodies.
 */
#include "test_support.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/stremio_sync.hpp"

#include "nortavine/runtime/wait.hpp"

#include "function_module.hpp"
#include "hosted_module.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace nortavine::stremio_sync_testing {

using testing_support::FunctionModule;

// ---------------------------------------------------------------- fake lists

std::vector<std::string> FakeList::snapshot() const {
    std::lock_guard lock(mutex);
    return installed;
}

std::vector<std::string> FakeList::calls_made() const {
    std::lock_guard lock(mutex);
    return calls;
}

// Records the call before deciding, so a refused address still shows up in calls_made() while the
// installed list stays unchanged. With [a, b] installed, adding a gives [b, a], so no address is
// listed twice.
bool FakeList::add(const std::string& url) {
    std::lock_guard lock(mutex);
    calls.push_back("add " + url);
    if (refused.contains(url)) return false;
    // Installing again moves the add-on last.
    std::erase(installed, url);
    installed.push_back(url);
    return true;
}

// Removing an address that is not installed succeeds and changes nothing; only an address in
// remove_fails gives false.
bool FakeList::remove(const std::string& url) {
    std::lock_guard lock(mutex);
    calls.push_back("remove " + url);
    if (remove_fails.contains(url)) return false;
    std::erase(installed, url);
    return true;
}

namespace {

ServiceError refused_error() { return make_request_error("refused"); }

} // namespace

// The identity is ignored, so every account sees the same list. The lock is taken here directly,
// so the failure switch and the entries are read in one critical section.
Task<ServiceResult<std::vector<AddonListing>>> FakeCatalogAddons::list_catalog_addons(IdentityState) {
    std::vector<AddonListing> listed;
    {
        std::lock_guard lock(list->mutex);
        if (list->list_fails) co_return std::unexpected(refused_error());
        for (const auto& url : list->installed) listed.push_back(AddonListing{url, "Add-on", "", true});
    }
    co_return listed;
}

Task<ServiceResult<AddonListing>> FakeCatalogAddons::add_catalog_addon(IdentityState, std::string address) {
    if (!list->add(address)) co_return std::unexpected(refused_error());
    AddonListing listing{address, "Add-on", "", true};
    co_return listing;
}

Task<ServiceResult<void>> FakeCatalogAddons::remove_catalog_addon(IdentityState, std::string manifest_address) {
    if (!list->remove(manifest_address)) co_return std::unexpected(refused_error());
    co_return ServiceResult<void>{};
}

Task<ServiceOutcome<std::vector<InstalledAddon>>> FakeSourceAddons::list_source_addons(IdentityState) {
    std::vector<InstalledAddon> listed;
    {
        std::lock_guard lock(list->mutex);
        if (list->list_fails) co_return refused_error();
        // An empty list is reported as the outcome's own empty state, unlike the catalog fake,
        // which returns a successful vector with no entries.
        if (list->installed.empty()) co_return ServiceOutcome<std::vector<InstalledAddon>>::empty();
        for (const auto& url : list->installed) {
            InstalledAddon addon;
            addon.url = url;
            addon.name = "Add-on";
            listed.push_back(std::move(addon));
        }
    }
    co_return listed;
}

// The returned add-on carries just its URL; the name "Add-on" is filled in when listing.
Task<ServiceResult<InstalledAddon>> FakeSourceAddons::add_source_addon(IdentityState, std::string address) {
    if (!list->add(address)) co_return std::unexpected(refused_error());
    InstalledAddon addon;
    addon.url = address;
    co_return addon;
}

Task<ServiceResult<void>> FakeSourceAddons::remove_source_addon(IdentityState, std::string url) {
    if (!list->remove(url)) co_return std::unexpected(refused_error());
    co_return ServiceResult<void>{};
}

// ---------------------------------------------------------------- Harness

Harness::Harness(HarnessOptions options) {
    StremioSyncOptions module_options;
    module_options.api_address = options.api_address.empty() ? api.address() : options.api_address;
    // Blocks the thread that reads the time when a hold is armed. The wait gives up the mutex,
    // which lets release_clock() take it and open the gate.
    module_options.unix_clock = [this] {
        std::unique_lock lock(clock_mutex_);
        if (clock_armed_) {
            // Disarmed before waiting, so one read is held and later reads pass straight through
            // even while the first is still blocked.
            clock_armed_ = false;
            clock_waiting_ = true;
            clock_signal_.notify_all();
            clock_signal_.wait(lock, [this] { return clock_open_; });
            clock_waiting_ = false;
        }
        // Read after the hold ends, so a held caller gets the value that now has at release, not
        // the one from when it arrived.
        return now.load();
    };
    module_options.automatic_sync_ended = [this] {
        std::lock_guard lock(ended_mutex_);
        ++ended_;
        ended_signal_.notify_all();
    };

    LinkedModules modules;
    // The lambda holds its own shared pointer to the fake, so the test and the hosted module work
    // on the same list.
    modules.emplace_back("catalogs", std::make_unique<FunctionModule>([c = catalog](ModuleContext& context) {
        return context.provide(capability_catalog_addons(), std::shared_ptr<CatalogAddonsService>(c));
    }));
    // Without this option the set-up has no module providing the source add-ons capability, which
    // lets tests run with catalogs alone.
    if (options.with_sources) {
        modules.emplace_back("sources", std::make_unique<FunctionModule>([s = sources](ModuleContext& context) {
            return context.provide(capability_source_addons(), std::shared_ptr<SourceAddonsService>(s));
        }));
    }
    modules.emplace_back("stremio-sync", new_stremio_sync_module(credentials, std::move(module_options)));
    hosted_ = std::make_unique<testing_support::HostedModule>("stremio-sync", std::move(modules),
                                                              "nortavine-stremio-sync");
}

Harness::~Harness() {
    // A held clock read has no timeout, so the gate must open before the host goes down, or
    // shutdown could wait on a blocked thread.
    release_clock();
    // Reset explicitly while the mutexes, signals and counters still exist, because the module's
    // callbacks use them through this.
    hosted_.reset();
}

std::shared_ptr<AddonSyncService> Harness::sync() const { return hosted_->service<AddonSyncService>("AddonSync@1"); }

RuntimeHandle Harness::runtime() const { return hosted_->runtime(); }
ModuleHost& Harness::host() const { return hosted_->host(); }
const std::filesystem::path& Harness::data_folder() const { return hosted_->data_folder(); }

// The run overloads block the calling thread until the task finishes on the hosted runtime,
// turning asynchronous calls into plain results.
ServiceOutcome<LinkStatus> Harness::run(Task<ServiceOutcome<LinkStatus>> task) {
    return wait_for_task(runtime(), std::move(task));
}
ServiceResult<LinkStatus> Harness::run(Task<ServiceResult<LinkStatus>> task) {
    return wait_for_task(runtime(), std::move(task));
}
ServiceResult<void> Harness::run(Task<ServiceResult<void>> task) { return wait_for_task(runtime(), std::move(task)); }
ServiceResult<SyncReport> Harness::run(Task<ServiceResult<SyncReport>> task) {
    return wait_for_task(runtime(), std::move(task));
}
std::expected<void, StorageError> Harness::run(Task<std::expected<void, StorageError>> task) {
    return wait_for_task(runtime(), std::move(task));
}
std::expected<stremio_sync::SyncedSet, StorageError> Harness::run(
    Task<std::expected<stremio_sync::SyncedSet, StorageError>> task) {
    return wait_for_task(runtime(), std::move(task));
}

// Returns -1 for any storage error, so a failed read cannot be mistaken for a real version such as
// 0, which SQLite reports for a database that never set one.
std::int64_t Harness::user_version(AccountId id) {
    auto version = [](Database& db) -> std::expected<std::int64_t, StorageError> {
        auto pragma = db.prepare("PRAGMA user_version");
        if (!pragma) return std::unexpected(pragma.error());
        auto row = pragma->step();
        if (!row) return std::unexpected(row.error());
        return pragma->column_int64(0);
    };
    auto store = links();
    auto read = wait_for_task(runtime(), store.store().at(store.database_path(id), std::move(version)));
    return read.value_or(-1);
}

// Builds a fresh store on each call, using the module's name and data folder, so tests reach the
// same account databases as the hosted module.
stremio_sync::LinkStore Harness::links() const {
    ModuleStore store(runtime(), StorageLocation{data_folder(), "stremio-sync"}, stremio_sync::link_migrations());
    return stremio_sync::LinkStore(std::move(store), credentials);
}

std::filesystem::path Harness::database(AccountId id) const { return links().database_path(id); }

// Age counts back from the fake clock: with now at 1000 and age 60, the last sync is stored as
// 940. A negative age means linked, with pairs recorded, but no sync time.
void Harness::seed_link(std::vector<SyncedPair> pairs, std::int64_t age, AccountId id) {
    auto store = links();
    const auto path = store.database_path(id);
    if (!credentials->write(stremio_sync::session_entry_name(id), "secret-session-" + fmt_account_id(id)))
        throw std::runtime_error("could not store the session");
    if (!run(store.save_link(path, "seeded@example.org"))) throw std::runtime_error("could not save the link");
    if (!run(store.record_sync(path, std::move(pairs), now.load() - age)))
        throw std::runtime_error("could not record the sync");
    // Must follow record_sync, which has just been given a time: age -1 at now 1000 passes 1001,
    // and this update replaces it with NULL while leaving the pairs alone.
    if (age < 0) {
        auto clear = [](Database& db) { return db.exec("UPDATE link SET last_sync_unix = NULL"); };
        if (!run(store.store().at(path, std::move(clear)))) throw std::runtime_error("could not clear the time");
    }
}

// Throws on a storage error, so a failed read is not taken for an empty set.
std::vector<SyncedPair> Harness::synced(AccountId id) {
    auto store = links();
    auto set = run(store.read_synced_addons(store.database_path(id)));
    if (!set) throw std::runtime_error("could not read synced");
    return {set->begin(), set->end()};
}

LinkStatus Harness::status(AccountId id) {
    auto store = links();
    auto read = run(store.read_link_status(store.database_path(id)));
    if (!read) throw std::runtime_error("could not read the status");
    return *read;
}

// The count is a total since the harness was built, not since this call: if two syncs have already
// ended, wait_automatic(2) returns at once. Throws after 20 seconds.
void Harness::wait_automatic(int count) {
    std::unique_lock lock(ended_mutex_);
    if (!ended_signal_.wait_for(lock, std::chrono::seconds(20), [&] { return ended_ >= count; }))
        throw std::runtime_error("the automatic sync did not end");
}

// Call this before starting the work whose clock read should stop. Closing the gate again is
// needed because an earlier release leaves it open.
void Harness::hold_next_clock_read() {
    std::lock_guard lock(clock_mutex_);
    clock_armed_ = true;
    clock_open_ = false;
}

// Returns false if no read has been held within 10 seconds, so callers need to check the result.
bool Harness::wait_clock_held() {
    std::unique_lock lock(clock_mutex_);
    return clock_signal_.wait_for(lock, std::chrono::seconds(10), [this] { return clock_waiting_; });
}

// Also disarms, so a hold that no read has reached yet is cancelled. Repeated calls are harmless,
// and the destructor relies on that.
void Harness::release_clock() {
    {
        std::lock_guard lock(clock_mutex_);
        clock_armed_ = false;
        clock_open_ = true;
    }
    // Notifies all because held reads and wait_clock_held() share this signal with different
    // conditions; waking one could pick the wrong waiter.
    clock_signal_.notify_all();
}

// ---------------------------------------------------------------- collection bodies

std::string collection_of(const std::vector<std::string>& descriptors) {
    std::string body = R"({"result":{"addons":[)";
    // The comma goes before every entry but the first: two descriptors give [x,y], and none gives
    // an empty addons array.
    for (std::size_t i = 0; i < descriptors.size(); ++i) body += (i ? "," : "") + descriptors[i];
    return body + "]}}";
}

// Has no manifest at all, just the address. Here and in the builders below the URL is not escaped,
// so it must not contain quotes or backslashes.
std::string bare(const std::string& url) { return R"({"transportUrl":")" + url + R"("})"; }

std::string catalog_only(const std::string& url) {
    return R"({"transportUrl":")" + url +
           R"(","manifest":{"id":"c","name":"C","resources":["catalog"],"types":["movie"],"catalogs":[{"type":"movie","id":"top"}]}})";
}

std::string stream_only(const std::string& url) {
    return R"({"transportUrl":")" + url +
           R"(","manifest":{"id":"s","name":"S","resources":["stream"],"types":["movie"],"idPrefixes":["tt"]}})";
}

// Uses the object form of a resource, with types and idPrefixes inside it, while the top-level
// types stay empty. The catalog side is shown by the catalogs entry alone, as resources names just
// stream.
std::string both_lists(const std::string& url) {
    return R"({"transportUrl":")" + url +
           R"(","manifest":{"id":"b","name":"B","types":[],"catalogs":[{"type":"movie","id":"top"}],)"
           R"("resources":[{"name":"stream","types":["series"],"idPrefixes":["tt"]}]}})";
}

// Shaped like catalog_only, but its type and its one catalog are tv instead of movie, and it
// offers no stream resource.
std::string neither_list(const std::string& url) {
    return R"({"transportUrl":")" + url +
           R"(","manifest":{"id":"n","name":"N","resources":["catalog"],"types":["tv"],"catalogs":[{"type":"tv","id":"live"}]}})";
}

} // namespace nortavine::stremio_sync_testing
