#include "application/catalogs_state.hpp"

#include "adapters/addon_store.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/profiles.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/storage/storage.hpp"

#include <asio/this_coro.hpp>

#include <cstdlib>
#include <utility>

namespace nortavine::catalogs {

namespace {

constexpr log::Logger kLog("catalogs");

// The storage failure as the log shows it; a task that did not finish keeps its own prefix.
std::string storage_failure_text(const StorageError& error) {
    constexpr std::string_view kTaskFailed = "storage task failed: ";
    if (std::string_view(error.message).starts_with(kTaskFailed)) return error.message;
    return storage_error_text(error);
}

} // namespace

CatalogsState::CatalogsState(StorageLocation location, std::shared_ptr<CapabilityReader> capabilities,
                             RuntimeHandle runtime, std::string builtin_url)
    : location_(std::move(location)),
      capabilities_(std::move(capabilities)),
      runtime_(std::move(runtime)),
      builtin_url_(std::move(builtin_url)),
      client_(nullptr, std::make_shared<CatalogPageCache>()) {}

std::filesystem::path CatalogsState::database(const IdentityState& identity) const {
    return account_database_path(location_, identity);
}

std::string builtin_addon_url(const std::optional<std::string>& given) {
    if (given && !given->empty()) return *given;
    if (const char* value = std::getenv(kBuiltinAddonVariable.data()); value != nullptr && *value != '\0')
        return value;
    return std::string(kDefaultBuiltinAddonUrl);
}

namespace {

// One add-on's manifest: from the cache, else the remembered failure of the last minute, else
// fetched (and the answer remembered either way).
Task<std::expected<Manifest, NetworkError>> manifest_for(std::shared_ptr<CatalogsState> state, std::string url) {
    if (auto cached = state->manifests().lookup(url)) co_return std::move(*cached);
    if (auto failed = state->manifests().recent_failure(url)) co_return std::unexpected(std::move(*failed));
    auto manifest = co_await state->client().fetch_manifest(url);
    if (manifest) {
        state->manifests().store(std::move(url), *manifest);
        co_return manifest;
    }
    // The error text never carries the address, which may hold a token.
    kLog.info("add-on unavailable: {}", fmt_network_error(manifest.error()));
    // A request the caller gave up on says nothing about the add-on.
    auto cancellation = co_await asio::this_coro::cancellation_state;
    if (cancellation.cancelled() == asio::cancellation_type::none)
        state->manifests().store_failure(std::move(url), manifest.error());
    co_return manifest;
}

} // namespace

Task<std::vector<InstalledAddon>> installed_catalog_addons(std::shared_ptr<CatalogsState> state,
                                                           IdentityState identity) {
    co_return (co_await reached_catalog_addons(std::move(state), std::move(identity))).addons;
}

Task<ReachedAddons> reached_catalog_addons(std::shared_ptr<CatalogsState> state, IdentityState identity) {
    std::vector<std::string> urls{state->builtin_url()};
    auto stored = co_await load_addons(state->runtime(), state->database(identity));
    if (!stored) {
        kLog.info(storage_failure_text(stored.error()));
    } else {
        for (auto& row : *stored)
            if (row.url != state->builtin_url()) urls.push_back(std::move(row.url));
    }

    // Every manifest is asked for at once; the answers are read in the add-ons' order.
    std::vector<Task<std::expected<Manifest, NetworkError>>> asks;
    asks.reserve(urls.size());
    for (const auto& url : urls) asks.push_back(manifest_for(state, url));
    auto manifests = co_await gather(std::move(asks));

    ReachedAddons reached;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        if (manifests[i]) reached.addons.push_back(InstalledAddon{std::move(urls[i]), std::move(*manifests[i])});
        else reached.unreachable = std::move(manifests[i].error());
    }
    co_return reached;
}

Task<ServiceResult<bool>> is_kids_profile(std::shared_ptr<CatalogsState> state, IdentityState identity) {
    auto profiles = require_service(state->capabilities(), capability_profiles());
    if (!profiles) co_return false;
    std::shared_ptr<ProfilesService> service = std::move(*profiles);
    co_return co_await service->profile_is_kids(identity);
}

} // namespace nortavine::catalogs
