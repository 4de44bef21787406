#include "test_support.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/tmdb.hpp"
#include "nortavine/runtime/wait.hpp"

#include "function_module.hpp"

#include <httplib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace nortavine::tmdb_testing {

using testing_support::FunctionModule;

using namespace std::chrono_literals;

// ---------------------------------------------------------------- FakeTmdb

FakeTmdb::FakeTmdb() {
    auto& server = http_.server();
    // Enough threads for every request of an episode wave at once.
    server.new_task_queue = [] { return new httplib::ThreadPool(24); };
    server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        const int now = ++in_flight_;
        int most = most_in_flight_.load();
        while (now > most && !most_in_flight_.compare_exchange_weak(most, now)) {
        }
        std::unique_lock lock(mutex_);
        log_.push_back(SeenRequest{request.target, request.get_header_value("Authorization")});
        events_.push_back("+" + request.target);
        arrived_.notify_all();
        if (std::ranges::find(held_, request.path) != held_.end()) released_.wait(lock, [this] { return open_; });
        auto found = replies_.find(request.path);
        if (found == replies_.end()) {
            response.status = 404;
            response.set_content("{}", "application/json");
        } else {
            response.status = found->second.status;
            response.set_content(found->second.body, "application/json");
        }
        events_.push_back("-" + request.target);
        --in_flight_;
    });
    server.set_keep_alive_max_count(1);
    http_.start();
}

FakeTmdb::~FakeTmdb() {
    release();
    http_.stop();
}

void FakeTmdb::serve(std::string path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    replies_.insert_or_assign(std::move(path), Reply{status, std::move(body)});
}

void FakeTmdb::hold(std::string path) {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(path));
}

void FakeTmdb::release() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    released_.notify_all();
}

std::string FakeTmdb::address() const { return http_.url(); }

std::vector<SeenRequest> FakeTmdb::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> FakeTmdb::targets() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& seen : log_) out.push_back(seen.target);
    return out;
}

int FakeTmdb::hits(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::ranges::count_if(log_, [&](const SeenRequest& seen) {
        return std::string_view(seen.target).substr(0, seen.target.find('?')) == path;
    }));
}

void FakeTmdb::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
    events_.clear();
}

bool FakeTmdb::wait_for_requests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return log_.size() >= count; });
}

std::vector<std::string> FakeTmdb::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// ---------------------------------------------------------------- accounts

AccountId master_account() { return AccountId{0x1111, 0x2222}; }
AccountId user_account() { return AccountId{0x3333, 0x4444}; }
IdentityState master() { return IdentityState::account(master_account()); }
IdentityState user() { return IdentityState::account(user_account()); }
IdentityState master_profile() { return IdentityState::profile(master_account(), ProfileId{0x5, 0x6}); }

Task<ServiceOutcome<std::vector<AccountSummary>>> FakeAccounts::list_accounts() {
    co_return std::vector<AccountSummary>{
        AccountSummary{master_account(), "Parent", "a", true, true},
        AccountSummary{user_account(), "Child", "b", false, false},
    };
}
Task<ServiceResult<AccountSummary>> FakeAccounts::create_account(std::string, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeAccounts::delete_account(AccountId) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeAccounts::sign_in_account(AccountId, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeAccounts::unlock_settings(std::string) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<bool> FakeAccounts::settings_unlocked() { co_return false; }
Task<ServiceResult<AccountSummary>> FakeAccounts::edit_account(AccountId, std::string, std::string) {
    co_return std::unexpected(make_request_error("not here"));
}

// ---------------------------------------------------------------- Harness

struct Harness::Host {
    std::unique_ptr<ModuleHost> host;
};

Harness::Harness(const FakeTmdb& tmdb, HarnessOptions options) : Harness(tmdb.address(), options) {}

Harness::Harness(std::string api_address, HarnessOptions options) : host_(std::make_unique<Host>()) {
    LinkedModules modules;
    TmdbOptions addresses;
    addresses.api_address = std::move(api_address);
    addresses.image_address = std::string(kImages);
    std::shared_ptr<CredentialStore> store;
    if (options.with_store) store = credentials;
    modules.emplace_back("tmdb", new_tmdb_module(std::move(store), std::move(addresses)));
    if (options.with_accounts) {
        modules.emplace_back("accounts", std::make_unique<FunctionModule>([a = accounts](ModuleContext& context) {
            return context.provide(capability_accounts(), std::shared_ptr<AccountsService>(a));
        }));
    }
    auto host = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_->host = std::move(*host);
    if (auto status = host_->host->module_start_status("tmdb"); !status || !status->started)
        throw std::runtime_error("the tmdb module did not start: " + (status ? status->reason : std::string()));
}

Harness::~Harness() { host_->host.reset(); }

template <class I>
std::shared_ptr<I> Harness::service(std::string_view key) const {
    auto found = require_service<I>(*host_->host->capabilities(), *parse_capability_key(key));
    return found ? *found : nullptr;
}

bool Harness::provides(std::string_view key) const {
    auto parsed = parse_capability_key(key);
    return parsed && host_->host->capabilities()->get(*parsed).has_value();
}

std::shared_ptr<MetadataEnrichmentService> Harness::enrichment() const {
    return service<MetadataEnrichmentService>("MetadataEnrichment@1");
}
std::shared_ptr<EpisodeIdsService> Harness::episodes() const { return service<EpisodeIdsService>("EpisodeIds@1"); }
std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return service<CatalogSourceService>("CatalogSourceTmdb@1");
}
std::shared_ptr<YearCatalogSourceService> Harness::years() const {
    return service<YearCatalogSourceService>("YearCatalogSourceTmdb@1");
}
std::shared_ptr<CollectionResolverService> Harness::resolver() const {
    return service<CollectionResolverService>("CollectionResolverTmdb@1");
}
std::shared_ptr<TmdbDiscoverService> Harness::discover() const { return service<TmdbDiscoverService>("TmdbDiscover@1"); }
std::shared_ptr<ConnectionService> Harness::connection() const { return service<ConnectionService>("ConnectionTmdb@1"); }

template <class T>
T Harness::wait(Task<T> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}

ServiceOutcome<MediaId> Harness::run(Task<ServiceOutcome<MediaId>> task) { return wait(std::move(task)); }
ServiceOutcome<TitleExtras> Harness::run(Task<ServiceOutcome<TitleExtras>> task) { return wait(std::move(task)); }
ServiceOutcome<std::vector<EpisodeImdbId>> Harness::run(Task<ServiceOutcome<std::vector<EpisodeImdbId>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<std::vector<CatalogInfo>> Harness::run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<CatalogPage> Harness::run(Task<ServiceOutcome<CatalogPage>> task) { return wait(std::move(task)); }
ServiceOutcome<std::vector<MediaRef>> Harness::run(Task<ServiceOutcome<std::vector<MediaRef>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<std::optional<std::uint64_t>> Harness::run(Task<ServiceOutcome<std::optional<std::uint64_t>>> task) {
    return wait(std::move(task));
}
ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) { return wait(std::move(task)); }
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) { return wait(std::move(task)); }

StartFailure start_with_only(std::vector<std::string_view> provides) {
    const std::vector<CompositionEntry> table{{"tmdb", "TMDB", "0.1.0", std::move(provides), {}, {}, {}}};
    TempDir data;
    LinkedModules modules;
    modules.emplace_back("tmdb", new_tmdb_module(std::make_shared<MemoryCredentialStore>()));
    auto host = ModuleHost::start(table, std::move(modules), data.path(), RuntimeOptions{1, 1});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    StartFailure failure;
    if (auto status = (*host)->module_start_status("tmdb"); status && !status->started) failure.reason = status->reason;
    failure.anything_provided = (*host)->capabilities()->get(CapabilityKey{"MetadataEnrichment", 1}).has_value();
    return failure;
}

std::string image(std::string_view size, std::string_view path) {
    std::string address(kImages);
    address.append("/t/p/").append(size).append(path);
    return address;
}

} // namespace nortavine::tmdb_testing
