// The state the sources module's three services share: where each account's database lies,
// the capability reader, the runtime for store work, and the manifest cache (one per process,
// for all accounts).
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine {
class ManifestCache;
} // namespace nortavine

namespace nortavine::sources {

class SourcesState {
public:
    SourcesState(StorageLocation location, std::shared_ptr<CapabilityReader> capabilities, RuntimeHandle runtime);

    std::filesystem::path database(const IdentityState& identity) const;
    const CapabilityReader& capabilities() const { return *capabilities_; }
    const RuntimeHandle& runtime() const { return runtime_; }
    const std::shared_ptr<ManifestCache>& manifests() const { return manifests_; }

private:
    StorageLocation location_;
    std::shared_ptr<CapabilityReader> capabilities_;
    RuntimeHandle runtime_;
    std::shared_ptr<ManifestCache> manifests_;
};

using State = std::shared_ptr<SourcesState>;

// The value stored under the preference key for the caller's scope; none when Preferences@1 is
// missing or answers anything but a value.
Task<std::optional<std::string>> read_preference_value(State state, IdentityState identity, std::string key);

} // namespace nortavine::sources
