// What one gathering of the settings brings back from the household's modules: the accounts and
// the lock, the signed-in account's profiles, the add-ons, the add-on sync link, the eight
// playback preferences and one card per connection service. The settings view is built from it,
// and the settings tasks address its accounts and profiles by their row.
#pragma once

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/addon_sync.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/profiles.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

// The playback values the settings pages show, in their reading forms.
struct SettingsPreferences {
    std::string subtitle_size;
    bool subtitle_background = false;
    std::string stream_language;
    bool anime_dub_first = true;
    std::string best_match_max_mb;
    bool autoplay = false;
    std::string audio_languages;
    std::string subtitle_languages;
    friend bool operator==(const SettingsPreferences&, const SettingsPreferences&) = default;
};

struct SettingsCard {
    CapabilityKey service;
    ConnectionCard card;
    friend bool operator==(const SettingsCard&, const SettingsCard&) = default;
};

struct SettingsSnapshot {
    std::vector<AccountSummary> accounts;     // empty when missing or failing
    bool settings_unlocked = false;           // true without an accounts module
    std::vector<ProfileSummary> profiles;     // the signed-in account's; empty for nobody
    std::vector<std::string> avatars;         // the pictures an account can take
    std::vector<AddonListing> catalog_addons;
    std::vector<AddonListing> source_addons;
    std::optional<LinkStatus> addon_sync;     // none without the service or when it failed
    SettingsPreferences preferences;
    std::vector<SettingsCard> cards;          // in the order the services were given
    friend bool operator==(const SettingsSnapshot&, const SettingsSnapshot&) = default;
};

} // namespace nortavine::desktop
