#include "test_support.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/trakt.hpp"
#include "nortavine/runtime/wait.hpp"

#include "function_module.hpp"

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace nortavine::trakt_testing {

using testing_support::FunctionModule;
using namespace std::chrono_literals;

// ---------------------------------------------------------------- FakeTrakt

FakeTrakt::FakeTrakt() {
    auto& server = http_.server();
    server.new_task_queue = [] { return new httplib::ThreadPool(24); };
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        Seen seen{request.method,
                  request.path,
                  request.target,
                  request.get_header_value("Authorization"),
                  request.get_header_value("trakt-api-key"),
                  request.get_header_value("trakt-api-version"),
                  request.body};
        const std::string route = request.method + " " + request.path;
        std::unique_lock lock(mutex_);
        log_.push_back(std::move(seen));
        arrived_.notify_all();
        if (std::ranges::find(held_, route) != held_.end()) released_.wait(lock, [this] { return open_; });
        auto found = replies_.find(route);
        if (found == replies_.end() || found->second.empty()) {
            response.status = 404;
            response.set_content("{}", "application/json");
            return;
        }
        auto& turn = next_[route];
        const Reply& reply = found->second[std::min(turn, found->second.size() - 1)];
        ++turn;
        response.status = reply.status;
        response.set_content(reply.body, "application/json");
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    server.set_keep_alive_max_count(1);
    http_.start();
}

FakeTrakt::~FakeTrakt() {
    release();
    http_.stop();
}

void FakeTrakt::serve(std::string route, std::string body, int status) {
    script(std::move(route), {Reply{status, std::move(body)}});
}

void FakeTrakt::script(std::string route, std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    next_.erase(route);
    replies_.insert_or_assign(std::move(route), std::move(replies));
}

void FakeTrakt::hold(std::string route) {
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(route));
}

void FakeTrakt::release() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    released_.notify_all();
}

std::string FakeTrakt::address() const { return http_.url(); }

std::vector<Seen> FakeTrakt::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<Seen> FakeTrakt::requests(std::string_view route) const {
    std::lock_guard lock(mutex_);
    std::vector<Seen> out;
    for (const auto& seen : log_)
        if (seen.method + " " + seen.path == route) out.push_back(seen);
    return out;
}

int FakeTrakt::hits(std::string_view route) const { return static_cast<int>(requests(route).size()); }

bool FakeTrakt::wait_for(std::string_view route, int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
        return std::ranges::count_if(log_, [&](const Seen& seen) { return seen.method + " " + seen.path == route; }) >=
               count;
    });
}

Json json_of(std::string_view text) {
    auto value = trakt::parse_json_text(text);
    if (!value) throw std::runtime_error("the test's JSON does not read");
    return std::move(*value);
}

std::string canonical_json(std::string_view text) {
    auto value = trakt::parse_json_text(text);
    return value ? value->dump() : std::string("<not JSON>");
}

std::string json_at(std::string_view text, std::string_view pointer) {
    auto value = trakt::parse_json_text(text);
    if (!value) return {};
    const Json::json_pointer at{std::string(pointer)};
    return value->contains(at) ? (*value)[at].dump() : std::string();
}

// ---------------------------------------------------------------- FakeClock

namespace {

Task<void> fake_sleep(FakeClock* clock, std::chrono::milliseconds by) {
    clock->slept(by);
    co_return;
}

} // namespace

SignInClock FakeClock::clock() {
    // The clock outlives every poller: the harness holds it until the host is gone.
    auto now = [this] { return this->now(); };
    auto sleep = [this](std::chrono::milliseconds by) { return fake_sleep(this, by); };
    return SignInClock{now, sleep};
}

void FakeClock::advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += by;
}

void FakeClock::slept(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(by);
    now_ += by;
}

std::vector<std::chrono::milliseconds> FakeClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

std::chrono::steady_clock::time_point FakeClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

// ---------------------------------------------------------------- accounts

AccountId master_account() { return AccountId{0x1111, 0x2222}; }
AccountId user_account() { return AccountId{0x3333, 0x4444}; }
IdentityState master() { return IdentityState::account(master_account()); }
IdentityState master_profile() { return IdentityState::profile(master_account(), ProfileId{0x5, 0x6}); }
IdentityState user() { return IdentityState::account(user_account()); }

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

std::string poster(std::string_view imdb) {
    return std::string(kPosters) + "/poster/small/" + std::string(imdb) + "/img";
}

// ---------------------------------------------------------------- Harness

struct Harness::Host {
    std::unique_ptr<ModuleHost> host;
};

Harness::Harness(const FakeTrakt& trakt) : host_(std::make_unique<Host>()) {
    LinkedModules modules;
    TraktOptions options;
    options.api_address = trakt.address();
    options.poster_address = std::string(kPosters);
    options.clock = clock->clock();
    modules.emplace_back("trakt", new_trakt_module(credentials, std::move(options)));
    modules.emplace_back("accounts", std::make_unique<FunctionModule>([a = accounts](ModuleContext& context) {
        return context.provide(capability_accounts(), std::shared_ptr<AccountsService>(a));
    }));
    auto host = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_->host = std::move(*host);
    if (auto status = host_->host->module_start_status("trakt"); !status || !status->started)
        throw std::runtime_error("the trakt module did not start: " + (status ? status->reason : std::string()));
    service_ = std::dynamic_pointer_cast<trakt::TraktService>(connection());
    if (!service_) throw std::runtime_error("the Trakt card is not the module's service");
}

Harness::~Harness() {
    service_.reset();
    host_->host.reset();
}

namespace {
template <class I>
std::shared_ptr<I> find_service(ModuleHost& host, std::string_view key) {
    auto found = require_service<I>(*host.capabilities(), *parse_capability_key(key));
    return found ? *found : nullptr;
}
} // namespace

std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return find_service<CatalogSourceService>(*host_->host, "CatalogSourceTrakt@1");
}
std::shared_ptr<CollectionResolverService> Harness::resolver() const {
    return find_service<CollectionResolverService>(*host_->host, "CollectionResolverTrakt@1");
}
std::shared_ptr<ConnectionService> Harness::connection() const {
    return find_service<ConnectionService>(*host_->host, "ConnectionTrakt@1");
}
bool Harness::provides(std::string_view key) const {
    auto parsed = parse_capability_key(key);
    return parsed && host_->host->capabilities()->get(*parsed).has_value();
}
EventBus& Harness::bus() const { return *host_->host->event_bus(); }

ServiceOutcome<std::vector<CatalogInfo>> Harness::run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceOutcome<CatalogPage> Harness::run(Task<ServiceOutcome<CatalogPage>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
std::optional<Tokens> Harness::run(Task<std::optional<Tokens>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceResult<std::vector<Json>> Harness::run(Task<ServiceResult<std::vector<Json>>> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}

namespace {
Task<void> deliver(Task<std::optional<Tokens>> task, std::shared_ptr<std::promise<std::optional<Tokens>>> slot) {
    slot->set_value(co_await std::move(task));
}
} // namespace

std::shared_ptr<std::promise<std::optional<Tokens>>> Harness::start(Task<std::optional<Tokens>> task) {
    auto slot = std::make_shared<std::promise<std::optional<Tokens>>>();
    host_->host->runtime().spawn(deliver(std::move(task), slot));
    return slot;
}

ServiceResult<ConnectionCard> Harness::card(IdentityState who) { return run(connection()->card(std::move(who))); }
ServiceResult<std::string> Harness::action(IdentityState who, std::string id) {
    return run(connection()->action(std::move(who), std::move(id)));
}
void Harness::save_keys(Client client) { (void)credentials->write("trakt-client", trakt::client_text(client)); }
void Harness::save_tokens(const IdentityState& who, const Tokens& tokens) {
    (void)credentials->write(*trakt::trakt_token_entry(who), trakt::tokens_text(tokens));
}
std::optional<Tokens> Harness::stored_tokens(const IdentityState& who) {
    auto text = credentials->peek(*trakt::trakt_token_entry(who));
    if (!text) return std::nullopt;
    return trakt::tokens_from_text(*text);
}

Tokens tokens_expiring_in(std::chrono::seconds left, std::optional<std::int64_t> lifetime, std::string access,
                          std::string username) {
    return Tokens{std::move(access), "refresh-1", trakt::unix_now() + left.count(), std::move(username), lifetime};
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

} // namespace nortavine::trakt_testing
