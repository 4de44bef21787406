#include "test_support.hpp"

#include "nortavine/modules/catalogs.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace nortavine::testing_support {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- FakeAddon

FakeAddon::FakeAddon() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        if (const int delay = delay_ms_.load(); delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        std::lock_guard lock(mutex_);
        log_.push_back(request.target);
        auto found = replies_.find(request.target);
        if (found == replies_.end()) {
            response.status = 404;
            response.set_content("{}", "application/json");
            return;
        }
        response.status = found->second.status;
        response.set_content(found->second.body, "application/json");
    });
    // One request per connection, so that stop() never waits for an idle keep-alive.
    server_->set_keep_alive_max_count(1);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test add-on could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens; wait for the loop so that stop() always reaches it.
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
}

FakeAddon::~FakeAddon() {
    server_->stop();
    thread_.join();
}

void FakeAddon::serve(std::string target, std::string body, int status) {
    std::lock_guard lock(mutex_);
    replies_.insert_or_assign(std::move(target), Reply{status, std::move(body)});
}

std::string FakeAddon::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int FakeAddon::hits(std::string_view target) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(log_.begin(), log_.end(), target));
}

std::vector<std::string> FakeAddon::targets() const {
    std::lock_guard lock(mutex_);
    return log_;
}

void FakeAddon::clear_log() {
    std::lock_guard lock(mutex_);
    log_.clear();
}

std::string unreachable_url(std::string_view path) {
    // A port the kernel just handed out and that nobody listens on any more.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    return "http://127.0.0.1:" + std::to_string(port == 0 ? 9 : port) + std::string(path);
}

// ---------------------------------------------------------------- TempDir

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "nortavine-catalogs-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// ---------------------------------------------------------------- fakes

Task<ServiceOutcome<std::vector<ProfileSummary>>> FakeProfiles::list_profiles(AccountId) {
    co_return ServiceOutcome<std::vector<ProfileSummary>>::empty();
}
Task<ServiceResult<ProfileSummary>> FakeProfiles::create_profile(AccountId, std::string, bool) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<bool>> FakeProfiles::profile_is_kids(IdentityState identity) {
    ++asked;
    switch (answer.load()) {
    case Answer::Kids: co_return identity.profile_id().has_value();
    case Answer::NotKids: co_return false;
    case Answer::Fails: break;
    }
    co_return std::unexpected(ServiceError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed});
}
Task<ServiceResult<void>> FakeProfiles::enter_profile(AccountId, std::optional<ProfileId>, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeProfiles::set_profile_pin(AccountId, ProfileId, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}

Task<ServiceOutcome<std::vector<CatalogInfo>>> FakeCatalogSource::list(IdentityState) {
    if (!catalogs_) co_return ServiceError{"the provider is down", true, ServiceErrorKind::Unavailable};
    co_return *catalogs_;
}

Task<ServiceOutcome<CatalogPage>> FakeCatalogSource::page(IdentityState, CatalogPageRequest request) {
    {
        std::lock_guard lock(mutex_);
        last_ = std::move(request);
    }
    co_return answer;
}

std::optional<CatalogPageRequest> FakeCatalogSource::last_request() const {
    std::lock_guard lock(mutex_);
    return last_;
}

Task<ServiceOutcome<CatalogPage>> FakeYearSource::page(IdentityState, CatalogPageRequest request, std::uint16_t year) {
    {
        std::lock_guard lock(mutex_);
        last_ = std::pair{std::move(request), year};
    }
    co_return CatalogPage{{MediaRef{MediaId{MediaIdKind::TmdbMovie, "1999"}, "From year", {}, {}, MediaKind::Movie}},
                          false};
}

std::optional<std::pair<CatalogPageRequest, std::uint16_t>> FakeYearSource::last_request() const {
    std::lock_guard lock(mutex_);
    return last_;
}

// ---------------------------------------------------------------- Harness

namespace {

class FunctionModule final : public Module {
public:
    explicit FunctionModule(std::function<std::expected<void, std::string>(ModuleContext&)> body)
        : body_(std::move(body)) {}
    std::expected<void, std::string> register_module(ModuleContext& context) override { return body_(context); }

private:
    std::function<std::expected<void, std::string>(ModuleContext&)> body_;
};

template <class I>
std::expected<void, std::string> provide_as(ModuleContext& context, std::string_view key, std::shared_ptr<I> service) {
    return context.provide(typed_capability<I>(*parse_capability_key(key)), std::move(service));
}

} // namespace

Harness::Harness(std::string builtin_url, HarnessOptions options) {
    table_ = {
        {"catalogs", "Catalogs", "0.1.0",
         {"Catalog@1", "CatalogYear@1", "CatalogAddons@1", "CollectionResolverAddon@1"}, {"Profiles@1"}, {}, {}},
        {"profiles", "Profiles", "0.1.0", {"Profiles@1"}, {}, {}, {}},
        {"tmdb", "TMDB", "0.1.0", {"CatalogSourceTmdb@1", "YearCatalogSourceTmdb@1"}, {}, {}, {}},
        {"plex", "Plex", "0.1.0", {"CatalogSourcePlex@1", "CatalogSourceBroken@1"}, {}, {}, {}},
    };
    LinkedModules modules;
    modules.emplace_back("catalogs", new_catalogs_module(std::move(builtin_url)));
    if (options.with_profiles) {
        modules.emplace_back("profiles", std::make_unique<FunctionModule>([p = profiles](ModuleContext& context) {
            return context.provide(capability_profiles(), std::shared_ptr<ProfilesService>(p));
        }));
    }
    if (options.with_providers) {
        tmdb = std::make_shared<FakeCatalogSource>(std::vector<CatalogInfo>{
            {"popular", "Popular Movies", {"Action", "Family"}, MediaKind::Movie},
            {"tv\x1fpopular", "Popular Series", {"Drama"}, MediaKind::Series},
        });
        tmdb_year = std::make_shared<FakeYearSource>();
        plex = std::make_shared<FakeCatalogSource>(std::vector<CatalogInfo>{
            {"lib1", "Plex Films", {"Animation", "Horror"}, MediaKind::Movie},
        });
        modules.emplace_back("tmdb", std::make_unique<FunctionModule>([t = tmdb, y = tmdb_year](ModuleContext& context)
                                                                          -> std::expected<void, std::string> {
            if (auto provided = provide_as<CatalogSourceService>(context, "CatalogSourceTmdb@1", t); !provided)
                return provided;
            return provide_as<YearCatalogSourceService>(context, "YearCatalogSourceTmdb@1", y);
        }));
        modules.emplace_back("plex", std::make_unique<FunctionModule>([p = plex](ModuleContext& context)
                                                                          -> std::expected<void, std::string> {
            if (auto provided = provide_as<CatalogSourceService>(context, "CatalogSourcePlex@1", p); !provided)
                return provided;
            return provide_as<CatalogSourceService>(context, "CatalogSourceBroken@1",
                                                    std::make_shared<FakeCatalogSource>(std::nullopt));
        }));
    }
    auto host = ModuleHost::start(table_, std::move(modules), data_.path(), RuntimeOptions{2, 4});
    if (!host) throw std::runtime_error("the host did not start: " + host.error());
    host_ = std::move(*host);
    if (auto status = host_->module_start_status("catalogs"); status && !status->started)
        start_failure = status->reason;
}

Harness::~Harness() { host_.reset(); }

std::shared_ptr<CatalogService> Harness::catalog() const {
    return *require_service(*host_->capabilities(), capability_catalog());
}
std::shared_ptr<YearCatalogSourceService> Harness::year() const {
    return *require_service(*host_->capabilities(), capability_catalog_year());
}
std::shared_ptr<CatalogAddonsService> Harness::addons() const {
    return *require_service(*host_->capabilities(), capability_catalog_addons());
}
std::shared_ptr<CollectionResolverService> Harness::resolver() const {
    return *require_service<CollectionResolverService>(*host_->capabilities(),
                                                       CapabilityKey{"CollectionResolverAddon", 1});
}

IdentityState test_account() { return IdentityState::account(AccountId{0x1234, 0x5678}); }
IdentityState test_profile() { return IdentityState::profile(AccountId{0x1234, 0x5678}, ProfileId{0x9, 0xa}); }

} // namespace nortavine::testing_support
