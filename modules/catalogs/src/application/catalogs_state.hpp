// The state the catalogs module's four services share: where each account's database lies,
// the capability reader, the add-on client with its page cache, and the manifest cache.
#pragma once

#include "nortavine/addons/client.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::catalogs {

inline constexpr std::string_view kDefaultBuiltinAddonUrl = "https://v3-cinemeta.strem.io/manifest.json";
inline constexpr std::string_view kBuiltinAddonName = "Cinemeta";
inline constexpr std::string_view kBuiltinAddonDescription = "Built-in movie and series catalogs and metadata.";
inline constexpr std::string_view kBuiltinAddonVariable = "NORTAVINE_BUILTIN_CATALOG_ADDON";

// One reachable installed add-on: its manifest address and its manifest.
struct InstalledAddon {
    std::string url;
    Manifest manifest;
};

class CatalogsState {
public:
    CatalogsState(StorageLocation location, std::shared_ptr<CapabilityReader> capabilities, RuntimeHandle runtime,
                  std::string builtin_url);

    const std::string& builtin_url() const { return builtin_url_; }
    std::filesystem::path database(const IdentityState& identity) const;
    const CapabilityReader& capabilities() const { return *capabilities_; }
    const RuntimeHandle& runtime() const { return runtime_; }
    const AddonClient& client() const { return client_; }
    ManifestCache& manifests() { return manifests_; }

private:
    StorageLocation location_;
    std::shared_ptr<CapabilityReader> capabilities_;
    RuntimeHandle runtime_;
    std::string builtin_url_;
    AddonClient client_;
    ManifestCache manifests_;
};

// The built-in add-on's address: the given one, else the environment's, else the default.
std::string builtin_addon_url(const std::optional<std::string>& given);

// The account's reachable catalogue add-ons, the built-in one first, then the stored ones in
// installation order. Never fails: storage failures and unreachable add-ons are logged.
Task<std::vector<InstalledAddon>> installed_catalog_addons(std::shared_ptr<CatalogsState> state,
                                                           IdentityState identity);

// The same add-ons, with the error of the last one whose manifest could not be had (none when
// every one answered): what a lookup that found nothing tells apart from "nobody knows it".
struct ReachedAddons {
    std::vector<InstalledAddon> addons;
    std::optional<NetworkError> unreachable;
};
Task<ReachedAddons> reached_catalog_addons(std::shared_ptr<CatalogsState> state, IdentityState identity);

// Whether the caller's profile is a kids profile. No Profiles@1 counts as not kids; a failed
// answer of Profiles@1 is passed on, so a kids profile is never shown everything by mistake.
Task<ServiceResult<bool>> is_kids_profile(std::shared_ptr<CatalogsState> state, IdentityState identity);

} // namespace nortavine::catalogs
