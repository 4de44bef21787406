#include "test_support.hpp"

#include "nortavine/host/host.hpp"
#include "nortavine/modules/plex.hpp"
#include "nortavine/runtime/wait.hpp"

#include <httplib.h>

#include <algorithm>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <stdexcept>
#include <thread>

namespace nortavine::plex_testing {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- FakePlex

FakePlex::FakePlex() {
    auto& server = http_.server();
    server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        SeenRequest seen;
        seen.method = request.method;
        seen.target = request.target;
        seen.path = request.path;
        for (const auto& [name, value] : request.headers)
            if (name.starts_with("X-Plex") || name == "Accept") seen.headers[name] = value;
        seen.body = request.body;
        log_.push_back(std::move(seen));
        arrived_.notify_all();
        auto found = replies_.find(request.path);
        if (found == replies_.end()) {
            response.status = 404;
            response.set_content("{}", "application/json");
        } else {
            response.status = found->second.status;
            response.set_content(found->second.body, "application/json");
        }
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    // One request per connection, so that stopping never waits for an idle keep-alive.
    server.set_keep_alive_max_count(1);
    http_.start();
}

FakePlex::~FakePlex() { http_.stop(); }

void FakePlex::serve(std::string path, std::string body, int status) {
    std::lock_guard lock(mutex_);
    replies_.insert_or_assign(std::move(path), Reply{status, std::move(body)});
}

std::string FakePlex::address() const { return http_.url(); }

std::vector<SeenRequest> FakePlex::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<SeenRequest> FakePlex::requests_to(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<SeenRequest> out;
    for (const auto& seen : log_)
        if (seen.path == path) out.push_back(seen);
    return out;
}

int FakePlex::hits(std::string_view path) const { return static_cast<int>(requests_to(path).size()); }

void FakePlex::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

bool FakePlex::wait_for_hits(std::string_view path, int count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
        return std::ranges::count_if(log_, [&](const SeenRequest& seen) { return seen.path == path; }) >= count;
    });
}

// ---------------------------------------------------------------- FakeClock

namespace {

// A short real pause, so that a poller waiting for the user does not spin.
Task<void> fake_sleep(FakeClock* clock, std::chrono::milliseconds delay) {
    clock->record(delay);
    asio::steady_timer timer(co_await asio::this_coro::executor, 2ms);
    co_await timer.async_wait(asio::use_awaitable);
}

} // namespace

SignInClock FakeClock::clock() {
    SignInClock made;
    made.now = [this] { return now(); };
    made.sleep = [this](std::chrono::milliseconds delay) { return fake_sleep(this, delay); };
    return made;
}

void FakeClock::record(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex_);
    sleeps_.push_back(delay);
}

std::vector<std::chrono::milliseconds> FakeClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

// ---------------------------------------------------------------- scopes

AccountId account_a() { return AccountId{0x0123456789abcdefULL, 0x1111}; }
AccountId account_b() { return AccountId{0x2222, 0x3333}; }
IdentityState account_scope() { return IdentityState::account(account_a()); }
IdentityState profile_scope(std::uint64_t low) { return IdentityState::profile(account_a(), ProfileId{0x9, low}); }
IdentityState other_account() { return IdentityState::account(account_b()); }

std::string session_entry() { return "plex:" + fmt_account_id(account_a()); }

std::string session_text(const std::string& server, std::string_view name, std::string_view server_token) {
    return "{\"token\":\"account-token-1\",\"server_name\":\"" + std::string(name) + "\",\"server\":\"" + server +
           "\",\"server_token\":\"" + std::string(server_token) + "\"}";
}

MediaRef movie(std::string imdb, std::string title) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(title), std::nullopt, std::nullopt,
                    MediaKind::Movie};
}

MediaRef series(std::string imdb, std::string title) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(imdb)}, std::move(title), std::nullopt, std::nullopt,
                    MediaKind::Series};
}

// ---------------------------------------------------------------- Harness

struct Harness::Host {
    std::unique_ptr<ModuleHost> host;
};

Harness::Harness(const FakePlex& plex, bool with_store) : Harness(plex.address(), with_store) {}

Harness::Harness(std::string account_address, bool with_store) : host_(std::make_unique<Host>()) {
    LinkedModules modules;
    PlexOptions options;
    options.account_address = std::move(account_address);
    options.clock = time.clock();
    std::shared_ptr<CredentialStore> store;
    if (with_store) store = credentials;
    modules.emplace_back("plex", new_plex_module(std::move(store), std::move(options)));
    auto host = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_->host = std::move(*host);
    if (auto status = host_->host->module_start_status("plex"); !status || !status->started)
        throw std::runtime_error("the plex module did not start: " + (status ? status->reason : std::string()));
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

std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return service<CatalogSourceService>("CatalogSourcePlex@1");
}
std::shared_ptr<SourceProviderService> Harness::sources() const {
    return service<SourceProviderService>("SourceProviderPlex@1");
}
std::shared_ptr<ConnectionService> Harness::connection() const { return service<ConnectionService>("ConnectionPlex@1"); }

void Harness::publish(const HostEvent& event) const { host_->host->event_bus()->publish(event); }

template <class T>
T Harness::wait(Task<T> task) {
    return wait_for_task(host_->host->runtime(), std::move(task));
}

ServiceOutcome<std::vector<CatalogInfo>> Harness::run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task) {
    return wait(std::move(task));
}
ServiceOutcome<CatalogPage> Harness::run(Task<ServiceOutcome<CatalogPage>> task) { return wait(std::move(task)); }
ServiceOutcome<std::vector<SourceEntry>> Harness::run(Task<ServiceOutcome<std::vector<SourceEntry>>> task) {
    return wait(std::move(task));
}
ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) { return wait(std::move(task)); }
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) { return wait(std::move(task)); }

ConnectionCard Harness::card(const IdentityState& identity) {
    auto card = run(connection()->card(identity));
    if (!card) throw std::runtime_error("the card failed: " + card.error().message);
    return *card;
}

ServiceResult<std::string> Harness::act(const IdentityState& identity, std::string action) {
    return run(connection()->action(identity, std::move(action)));
}

bool Harness::card_becomes(const IdentityState& identity, const std::function<bool(const ConnectionCard&)>& ready,
                           std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (ready(card(identity))) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

} // namespace nortavine::plex_testing
