#include "application/catalogs_state.hpp"

#include "adapters/addon_store.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/storage/storage.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace nortavine::catalogs {

namespace {

void log_line(std::string_view text) {
    // One write per line, so lines from several threads never interleave.
    std::string line = "[catalogs] ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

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

Task<std::vector<InstalledAddon>> installed_catalog_addons(std::shared_ptr<CatalogsState> state,
                                                           IdentityState identity) {
    std::vector<std::string> urls{state->builtin_url()};
    auto stored = co_await load_addons(state->runtime(), state->database(identity));
    if (!stored) {
        log_line(storage_failure_text(stored.error()));
    } else {
        for (auto& row : *stored)
            if (row.url != state->builtin_url()) urls.push_back(std::move(row.url));
    }

    std::vector<InstalledAddon> addons;
    for (auto& url : urls) {
        if (auto cached = state->manifests().lookup(url)) {
            addons.push_back(InstalledAddon{std::move(url), std::move(*cached)});
            continue;
        }
        auto manifest = co_await state->client().fetch_manifest(url);
        if (!manifest) {
            // The error text never carries the address, which may hold a token.
            log_line("add-on unavailable: " + fmt_network_error(manifest.error()));
            continue;
        }
        state->manifests().store(url, *manifest);
        addons.push_back(InstalledAddon{std::move(url), std::move(*manifest)});
    }
    co_return addons;
}

Task<ServiceResult<bool>> is_kids_profile(std::shared_ptr<CatalogsState> state, IdentityState identity) {
    auto profiles = require_service(state->capabilities(), capability_profiles());
    if (!profiles) co_return false;
    std::shared_ptr<ProfilesService> service = std::move(*profiles);
    co_return co_await service->profile_is_kids(identity);
}

} // namespace nortavine::catalogs
