#include "test_support.hpp"

#include "nortavine/host/host.hpp"
#include "nortavine/modules/media_server.hpp"
#include "nortavine/runtime/wait.hpp"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace nortavine::media_server_testing {

// ---------------------------------------------------------------- FakeServer

FakeServer::FakeServer() {
    auto& server = http_.server();
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        log_.push_back(SeenRequest{request.method, request.target, request.path,
                                   request.get_header_value("X-Emby-Authorization"),
                                   request.get_header_value("Authorization"), request.body});
        arrived_.notify_all();
        auto found = replies_.find(request.method + " " + request.target);
        if (found == replies_.end()) found = replies_.find(request.method + " " + request.path);
        if (found == replies_.end()) {
            response.status = 404;
            response.set_content("{}", "application/json");
            return;
        }
        response.status = found->second.status;
        if (!found->second.body.empty()) response.set_content(found->second.body, "application/json");
    };
    server.Get(".*", handle);
    server.Post(".*", handle);
    // One request per connection, so that stopping never waits for an idle keep-alive.
    server.set_keep_alive_max_count(1);
    http_.start();
}

FakeServer::~FakeServer() { http_.stop(); }

void FakeServer::serve(std::string route, std::string body, int status) {
    std::lock_guard lock(mutex_);
    replies_.insert_or_assign(std::move(route), Reply{status, std::move(body)});
}

std::vector<SeenRequest> FakeServer::requests() const {
    std::lock_guard lock(mutex_);
    return log_;
}

std::vector<SeenRequest> FakeServer::requests_to(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<SeenRequest> out;
    for (const auto& seen : log_)
        if (seen.path == path) out.push_back(seen);
    return out;
}

void FakeServer::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

bool FakeServer::wait_for(std::string_view path, std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] {
        return static_cast<std::size_t>(std::ranges::count_if(log_, [&](const SeenRequest& seen) {
                   return seen.path == path;
               })) >= count;
    });
}

// ---------------------------------------------------------------- identities

AccountId first_account() { return AccountId{0x1111, 0x2222}; }
AccountId second_account() { return AccountId{0x3333, 0x4444}; }
IdentityState first() { return IdentityState::account(first_account()); }
IdentityState first_profile(std::uint64_t n) { return IdentityState::profile(first_account(), ProfileId{0x77, n}); }
IdentityState second() { return IdentityState::account(second_account()); }

Session session_for(std::string server) {
    return Session{std::move(server), std::string(kUserId), "Anna", std::string(kToken), "Home"};
}

FieldValues form(std::string server, std::string username, std::string password) {
    FieldValues values;
    values.emplace_back("server", std::move(server));
    values.emplace_back("username", std::move(username));
    values.emplace_back("password", std::move(password));
    return values;
}

std::optional<MediaRef> item_ref_of(const std::string& server, std::string_view item) {
    return media_server::item_ref(server, nlohmann::json::parse(item));
}

// ---------------------------------------------------------------- Harness

struct Harness::Host {
    std::unique_ptr<ModuleHost> host;
};

Harness::Harness() : host_(std::make_unique<Host>()) {
    LinkedModules modules;
    modules.emplace_back("media-server", new_media_server_module(credentials));
    auto host = ModuleHost::start(composition(), std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_->host = std::move(*host);
    if (auto status = host_->host->module_start_status("media-server"); !status || !status->started)
        throw std::runtime_error("the module did not start: " + (status ? status->reason : std::string()));
}

Harness::~Harness() { host_->host.reset(); }

namespace {
template <class I>
std::shared_ptr<I> lookup(const ModuleHost& host, std::string_view key) {
    auto found = require_service<I>(*host.capabilities(), *parse_capability_key(key));
    if (!found) throw std::runtime_error("not provided");
    return *found;
}
} // namespace

std::shared_ptr<ConnectionService> Harness::connection() const {
    return lookup<ConnectionService>(*host_->host, "ConnectionJellyfin@1");
}
std::shared_ptr<CatalogSourceService> Harness::catalogs() const {
    return lookup<CatalogSourceService>(*host_->host, "CatalogSourceJellyfin@1");
}
std::shared_ptr<SourceProviderService> Harness::sources() const {
    return lookup<SourceProviderService>(*host_->host, "SourceProviderJellyfin@1");
}

void Harness::publish(const HostEvent& event) const { host_->host->event_bus()->publish(event); }

media_server::Env Harness::env() const { return media_server::Env{credentials, host_->host->runtime()}; }

void Harness::store_session(const AccountId& account, const Session& session) const {
    (void)credentials->write(media_server::session_entry_name(account), media_server::session_json(session));
}

std::optional<std::string> Harness::stored(std::string_view entry) const { return credentials->peek(entry); }

ServiceResult<ConnectionCard> Harness::run(Task<ServiceResult<ConnectionCard>> task) const {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceResult<std::string> Harness::run(Task<ServiceResult<std::string>> task) const {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceOutcome<std::vector<CatalogInfo>> Harness::run(Task<ServiceOutcome<std::vector<CatalogInfo>>> task) const {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceOutcome<CatalogPage> Harness::run(Task<ServiceOutcome<CatalogPage>> task) const {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
ServiceOutcome<std::vector<SourceEntry>> Harness::run(Task<ServiceOutcome<std::vector<SourceEntry>>> task) const {
    return wait_for_task(host_->host->runtime(), std::move(task));
}
std::string Harness::run(Task<std::string> task) const { return wait_for_task(host_->host->runtime(), std::move(task)); }
void Harness::run(Task<void> task) const { wait_for_task(host_->host->runtime(), std::move(task)); }

ServiceResult<ConnectionCard> Harness::card(const IdentityState& identity) const {
    return run(connection()->card(identity));
}
ServiceResult<std::string> Harness::submit(const IdentityState& identity, FieldValues values) const {
    return run(connection()->submit(identity, std::move(values)));
}
ServiceResult<std::string> Harness::action(const IdentityState& identity, std::string id) const {
    return run(connection()->action(identity, std::move(id)));
}

} // namespace nortavine::media_server_testing
