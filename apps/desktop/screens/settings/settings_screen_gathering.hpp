// The settings gathering: what the settings pages show, asked of the household's modules, the
// add-ons, the add-on sync and every connection service. The calls are independent, so they run
// at once; the snapshot is the one the same calls give one after another (the reference form
// below, which tests and the opening benchmark compare against).
#pragma once

#include "screens/settings/core/settings_snapshot.hpp"

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/source_addons.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace nortavine::desktop {

// Everything a gathering needs, fixed when it starts on the UI thread: the identity then, the
// services found (null when missing), the connection services in name order, and the avatar
// choices (an immediate call of the accounts service).
struct SettingsSources {
    IdentityState identity;
    std::shared_ptr<AccountsService> accounts;
    std::shared_ptr<ProfilesService> profiles;
    std::shared_ptr<CatalogAddonsService> catalog_addons;
    std::shared_ptr<SourceAddonsService> source_addons;
    std::shared_ptr<AddonSyncService> addon_sync;
    std::shared_ptr<PreferencesService> preferences;
    std::vector<std::pair<CapabilityKey, std::shared_ptr<ConnectionService>>> connections;
    std::vector<std::string> avatars;
};

// All calls at once.
Task<SettingsSnapshot> gather_settings(SettingsSources sources);
// The same calls, each awaited before the next starts.
Task<SettingsSnapshot> gather_settings_in_turn(SettingsSources sources);

} // namespace nortavine::desktop
