/*
 * Holds what the module's operations share, including one manifest cache made with the state, and
 * reads user preferences through the capability registry.
 */
#include "application/sources_state.hpp"

#include "adapters/addon_requests.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/storage/storage.hpp"

#include <utility>

namespace nortavine::sources {

SourcesState::SourcesState(StorageLocation location, std::shared_ptr<CapabilityReader> capabilities,
                           RuntimeHandle runtime)
    : location_(std::move(location)),
      capabilities_(std::move(capabilities)),
      runtime_(std::move(runtime)),
      manifests_(new_manifest_cache()) {}

// The path depends on the identity, so it is worked out on each call and not stored.
std::filesystem::path SourcesState::database(const IdentityState& identity) const {
    return account_database_path(location_, identity);
}

// A missing preferences service and any reply but Ready both give nullopt, so callers cannot tell
// a failure from an unset value and need a default.
Task<std::optional<std::string>> read_preference_value(State state, IdentityState identity, std::string key) {
    auto found = require_service(state->capabilities(), capability_preferences());
    if (!found) co_return std::nullopt;
    std::shared_ptr<PreferencesService> preferences = std::move(*found);
    auto reply = co_await preferences->get_preference(std::move(identity), std::move(key));
    if (!reply.is_ready()) co_return std::nullopt;
    co_return std::move(reply.value());
}

} // namespace nortavine::sources
