#include "test_support.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/simkl.hpp"
#include "nortavine/runtime/wait.hpp"

#include "function_module.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace nortavine::simkl_testing {

using testing_support::FunctionModule;

// ---------------------------------------------------------------- FakeSimkl

FakeSimkl::FakeSimkl() {
    auto& server = http_.server();
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        log_.push_back(SeenRequest{request.method, request.target, request.get_header_value("simkl-api-key"),
                                   request.get_header_value("Authorization"), request.body});
        auto found = replies_.find(request.path);
        if (found == replies_.end() || found->second.empty()) {
            response.status = 404;
            response.set_content("{}", "application/json");
        } else {
            const Reply reply = found->second.front();
            if (found->second.size() > 1) found->second.pop_front();
            response.status = reply.status;
            response.set_content(reply.body, "application/json");
        }
        answered_paths_.push_back(request.path);
        answered_.notify_all();
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.set_keep_alive_max_count(1);
    http_.start();
}

FakeSimkl::~FakeSimkl() { http_.stop(); }

void FakeSimkl::serve(std::string path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    std::deque<Reply> replies;
    replies.push_back(Reply{status, std::move(body)});
    replies_.insert_or_assign(std::move(path), std::move(replies));
}

void FakeSimkl::serve_in_turn(std::string path, std::vector<std::string> bodies) {
    std::lock_guard lock(mutex_);
    std::deque<Reply> replies;
    for (auto& body : bodies) replies.push_back(Reply{200, std::move(body)});
    replies_.insert_or_assign(std::move(path), std::move(replies));
}

std::string FakeSimkl::address() const { return http_.url(); }

std::vector<SeenRequest> FakeSimkl::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<std::string> FakeSimkl::targets() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& seen : log_) out.push_back(seen.target);
    return out;
}

int FakeSimkl::hits(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::ranges::count_if(log_, [&](const SeenRequest& seen) {
        return std::string_view(seen.target).substr(0, seen.target.find('?')) == path;
    }));
}

void FakeSimkl::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
    answered_paths_.clear();
}

bool FakeSimkl::wait_for(std::string_view path, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return answered_.wait_for(lock, limit, [&] { return std::ranges::find(answered_paths_, path) != answered_paths_.end(); });
}

// ---------------------------------------------------------------- WatchedStore

namespace {
CredentialError refused() { return CredentialError{"the test store is switched off"}; }
} // namespace

std::expected<std::optional<std::string>, CredentialError> WatchedStore::read(std::string_view name) {
    if (failing) return std::unexpected(refused());
    return memory_.read(name);
}

std::expected<void, CredentialError> WatchedStore::write(std::string_view name, std::string_view secret) {
    if (failing) return std::unexpected(refused());
    auto written = memory_.write(name, secret);
    {
        std::lock_guard lock(mutex_);
        writes_.emplace_back(name);
    }
    written_.notify_all();
    return written;
}

std::expected<void, CredentialError> WatchedStore::remove(std::string_view name) {
    if (failing) return std::unexpected(refused());
    return memory_.remove(name);
}

std::expected<std::vector<std::string>, CredentialError> WatchedStore::list(std::string_view prefix) {
    if (failing) return std::unexpected(refused());
    return memory_.list(prefix);
}

std::optional<std::string> WatchedStore::peek(std::string_view name) {
    auto read = memory_.read(name);
    return read ? *read : std::nullopt;
}

bool WatchedStore::wait_for_write(std::string_view name, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, limit, [&] { return std::ranges::find(writes_, name) != writes_.end(); });
}

// ---------------------------------------------------------------- FakeClock

namespace {
Task<void> fake_pause(FakeClock* clock, std::chrono::milliseconds span) {
    clock->advance(span);
    co_return;
}
} // namespace

std::chrono::steady_clock::time_point FakeClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void FakeClock::advance(std::chrono::milliseconds span) {
    std::lock_guard lock(mutex_);
    pauses_.push_back(span);
    now_ += span;
}

std::vector<std::chrono::milliseconds> FakeClock::pauses() const {
    std::lock_guard lock(mutex_);
    return pauses_;
}

SignInClock FakeClock::sign_in_clock() {
    SignInClock clock;
    clock.now = [this] { return now(); };
    clock.sleep = [this](std::chrono::milliseconds span) { return fake_pause(this, span); };
    return clock;
}

// ---------------------------------------------------------------- accounts

AccountId master_account() { return AccountId{0x1111, 0x2222}; }
AccountId user_account() { return AccountId{0x3333, 0x4444}; }
IdentityState master() { return IdentityState::account(master_account()); }
IdentityState user() { return IdentityState::account(user_account()); }
IdentityState user_profile() { return IdentityState::profile(user_account(), ProfileId{0x5, 0x6}); }
IdentityState user_other_profile() { return IdentityState::profile(user_account(), ProfileId{0x7, 0x8}); }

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
Task<bool> FakeAccounts::settings_unlocked() { co_return unlocked.load(); }
Task<ServiceResult<AccountSummary>> FakeAccounts::edit_account(AccountId, std::string, std::string) {
    co_return std::unexpected(make_request_error("not here"));
}

bool same_json(std::string_view a, std::string_view b) {
    const auto left = nlohmann::json::parse(a, nullptr, false);
    const auto right = nlohmann::json::parse(b, nullptr, false);
    return !left.is_discarded() && !right.is_discarded() && left == right;
}

std::string pin_reply(std::string_view members) {
    std::string reply = R"({"user_code": "AB12C", "verification_url": "https://simkl.example/pin")";
    if (!members.empty()) reply.append(", ").append(members);
    return reply + "}";
}

std::string token_entry(const IdentityState& identity) {
    const auto profile = identity.profile_id();
    return "simkl-token:" + fmt_account_id(*identity.account_id()) + ":" +
           (profile ? fmt_account_id(*profile) : std::string("default"));
}

// ---------------------------------------------------------------- Harness

struct Harness::Host {
    std::unique_ptr<ModuleHost> host;
};

Harness::Harness(const FakeSimkl& simkl) : host_(std::make_unique<Host>()) {
    LinkedModules modules;
    SimklOptions options;
    options.api_address = simkl.address();
    options.poster_address = std::string(kPosters);
    options.clock = clock.sign_in_clock();
    modules.emplace_back("simkl", new_simkl_module(credentials, std::move(options)));
    modules.emplace_back("accounts", std::make_unique<FunctionModule>([a = accounts](ModuleContext& context) {
        return context.provide(capability_accounts(), std::shared_ptr<AccountsService>(a));
    }));
    auto host = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_->host = std::move(*host);
    if (auto status = host_->host->module_start_status("simkl"); !status || !status->started)
        throw std::runtime_error("the simkl module did not start: " + (status ? status->reason : std::string()));

    simkl::SpawnFunction keep = [this](Task<void> task) {
        std::lock_guard lock(spawned_mutex_);
        kept_.push_back(std::move(task));
        ++spawned_;
    };
    direct_ = std::make_shared<simkl::SimklService>(simkl::Endpoints{simkl.address(), std::string(kPosters)},
                                                    credentials, host_->host->runtime(), std::move(keep),
                                                    clock.sign_in_clock(), host_->host->capabilities());
}

Harness::~Harness() {
    {
        std::lock_guard lock(spawned_mutex_);
        kept_.clear();
    }
    direct_.reset();
    host_->host.reset();
}

std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    auto found = require_service<CatalogSourceService>(*host_->host->capabilities(),
                                                       *parse_capability_key("CatalogSourceSimkl@1"));
    return found ? *found : nullptr;
}

std::shared_ptr<ConnectionService> Harness::connection() const {
    auto found =
        require_service<ConnectionService>(*host_->host->capabilities(), *parse_capability_key("ConnectionSimkl@1"));
    return found ? *found : nullptr;
}

bool Harness::provides(std::string_view key) const {
    auto parsed = parse_capability_key(key);
    return parsed && host_->host->capabilities()->get(*parsed).has_value();
}

void Harness::publish(const HostEvent& event) const { host_->host->event_bus()->publish(event); }

std::size_t Harness::spawned() const {
    std::lock_guard lock(spawned_mutex_);
    return spawned_;
}

void Harness::run_spawned() {
    while (true) {
        std::optional<Task<void>> next;
        {
            std::lock_guard lock(spawned_mutex_);
            if (kept_.empty()) return;
            next.emplace(std::move(kept_.front()));
            kept_.pop_front();
        }
        run(std::move(*next));
    }
}

ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceOutcome<std::vector<CatalogInfo>> Harness::run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceOutcome<CatalogPage> Harness::run(Task<ServiceOutcome<CatalogPage>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
void Harness::run(Task<void> task) { wait_for_task(host_->host->runtime(), std::move(task)); }

StartFailure start_with_only(std::vector<std::string_view> provides) {
    const std::vector<CompositionEntry> table{{"simkl", "Simkl", "0.1.0", std::move(provides), {}, {}, {}}};
    TempDir data;
    LinkedModules modules;
    modules.emplace_back("simkl", new_simkl_module(std::make_shared<MemoryCredentialStore>()));
    auto host = ModuleHost::start(table, std::move(modules), data.path(), RuntimeOptions{1, 1});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    StartFailure failure;
    if (auto status = (*host)->module_start_status("simkl"); status && !status->started) failure.reason = status->reason;
    failure.anything_provided = (*host)->capabilities()->get(CapabilityKey{"CatalogSourceSimkl", 1}).has_value() ||
                                (*host)->capabilities()->get(CapabilityKey{"ConnectionSimkl", 1}).has_value();
    return failure;
}

} // namespace nortavine::simkl_testing
