// The settings view model without Qt: how a gathering (settings_snapshot.hpp) becomes what every
// settings page reads. The section list and its lock, who is signed in, the avatar grid, the
// profile chips, the playback values in their reading forms, the add-on sync line, and the rules
// the household's tasks follow when they pick a row of the last gathering.
#pragma once

#include "content/core/page_records.hpp"
#include "screens/settings/core/service_row.hpp"
#include "screens/settings/core/settings_snapshot.hpp"

#include "nortavine/contracts/identity.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---------------------------------------------------------------- preference reading forms

// The stored text as it is; absent (unset or unreadable) is the empty text.
std::string preference_text(const std::optional<std::string>& stored);
// True exactly for the stored text "on": a setting that is off unless turned on.
bool preference_on_flag(const std::optional<std::string>& stored);
// False exactly for the stored text "off": a setting that is on unless turned off.
bool preference_off_flag(const std::optional<std::string>& stored);

// The eight keys the settings pages read, in the order they are read.
inline constexpr std::string_view kSettingsPreferenceKeys[8] = {
    "playback.subtitle-size",    "playback.subtitle-background", "playback.stream-language",
    "playback.anime-dub-first",  "playback.best-match-max-mb",   "playback.autoplay",
    "playback.audio-languages",  "playback.subtitle-languages"};

// The eight reads (in the order of kSettingsPreferenceKeys; none for unset or failed) in their
// reading forms.
SettingsPreferences settings_preferences(const std::vector<std::optional<std::string>>& reads);
// Without a preferences module: empty texts, autoplay and the subtitle box off, anime dubs first.
SettingsPreferences settings_preferences_without_service();

// ---------------------------------------------------------------- who is signed in

struct SettingsAccountState {
    bool accounts_available = false; // the accounts module is there
    bool signed_in = false;          // the identity has an account
    bool master_exists = false;      // some listed account is the master
    bool is_master = false;          // the signed-in account is listed and is the master
    bool lock_open = false;          // the accounts module says unlocked (true without it)
    std::string account_name;        // the signed-in account's, when it is listed
    std::string account_avatar;
    friend bool operator==(const SettingsAccountState&, const SettingsAccountState&) = default;
};

SettingsAccountState settings_account_state(const std::vector<AccountSummary>& accounts, bool settings_unlocked,
                                            bool accounts_available, const IdentityState& identity);

// ---------------------------------------------------------------- the section list

struct SettingsSectionRow {
    std::string group; // only on the first row of its group
    std::string icon;
    std::string id;
    std::string title;
    friend bool operator==(const SettingsSectionRow&, const SettingsSectionRow&) = default;
};

struct SettingsSectionInputs {
    bool accounts_available = false;
    bool lock_open = false;
    bool signed_in = false;
    bool has_avatars = false;
    bool profiles_available = false;
    bool preferences_available = false;
    bool catalog_addons_available = false;
    bool source_addons_available = false;
    bool addon_sync_available = false;
    bool card_in_addons = false;    // some card belongs to the add-ons page
    bool card_in_services = false;  // some card belongs to the services page
    bool card_in_downloads = false; // the downloads' card is there
};

// Settings count as open while the lock is open or there is no accounts module; while closed
// only the "Profile" rows are listed. Downloads belong to the signed-in account: its own list of
// them (progress, cancel, clear) stays open while the settings are locked.
bool settings_open(const SettingsSectionInputs& inputs);
std::vector<SettingsSectionRow> build_settings_sections(const SettingsSectionInputs& inputs);

// ---------------------------------------------------------------- a place asked for

// The anchor of the settings lock's "Master password" field on the account page.
inline constexpr std::string_view kUnlockAnchor = "unlock";

// Where Settings show a place a notice or a page's way on asked for, with the sections listed
// now. The place itself when its section is listed. While the settings lock hides it (a master
// account exists and the lock is closed): the lock on Account, and `waiting`, for the place is
// shown once the lock opens. Otherwise the section with no anchor, which the frame shows as its
// first section when it is not listed: nothing the household can do here brings it.
struct SettingsLanding {
    SettingsPlace shown;
    bool waiting = false;
    friend bool operator==(const SettingsLanding&, const SettingsLanding&) = default;
};
SettingsLanding settings_landing(const SettingsPlace& asked, const std::vector<SettingsSectionRow>& sections,
                                 const SettingsAccountState& account);

// ---------------------------------------------------------------- avatars and profiles

struct AvatarCell {
    std::string avatar;
    std::uint32_t rgb = 0; // 0xrrggbb, opaque
    friend bool operator==(const AvatarCell&, const AvatarCell&) = default;
};

struct AvatarRow {
    std::vector<AvatarCell> cells; // at most eight
    std::size_t first_index = 0;   // of its first avatar in the whole list
    friend bool operator==(const AvatarRow&, const AvatarRow&) = default;
};

// Rows of eight; the cell in column c of row r takes palette colour (r + c) mod 8.
std::vector<AvatarRow> avatar_rows(const std::vector<std::string>& avatars);

struct ProfileRow {
    std::string label; // avatar, space, name, and " (Kids)" for a kids profile whose name does not say so
    bool active = false;
    bool has_pin = false;
    friend bool operator==(const ProfileRow&, const ProfileRow&) = default;
};

std::string profile_label(const ProfileSummary& profile);
std::vector<ProfileRow> profile_rows(const std::vector<ProfileSummary>& profiles, const IdentityState& identity);

// ---------------------------------------------------------------- choosing rows

// The row a screen named, within a list of `size`: none for a negative row or one past the end.
std::optional<std::size_t> settings_row(int row, std::size_t size);

// What choosing a profile chip does: a negative row enters the account's default scope; a
// profile with a PIN asks for it first; a row past the list (the list changed under the chip)
// does nothing.
// The profile entered already (`active`) is kept: no PIN is asked again, nothing switches, and a
// wait for another profile's PIN ends.
struct ProfileChoice {
    enum class Kind : std::uint8_t { Nothing, AskPin, Enter, Kept };
    Kind kind = Kind::Nothing;
    std::optional<ProfileId> profile; // AskPin: the one waiting; Enter: none for the default scope
    friend bool operator==(const ProfileChoice&, const ProfileChoice&) = default;
};

ProfileChoice choose_profile(int row, const std::vector<ProfileSummary>& profiles,
                             const std::optional<ProfileId>& active);

// The row of the profile waiting for its PIN in `profiles`, or -1 (none waits, or it is gone).
int pin_profile_index(const std::optional<ProfileId>& waiting, const std::vector<ProfileSummary>& profiles);

// What "Set PIN" does with the text the page sends: nothing typed removes the PIN of a profile
// that has one (and says "PIN removed."), and on a profile without one removes nothing and asks
// for the digits; any other text goes to the profiles service, which checks it.
enum class SetPinRequest : std::uint8_t { Save, Remove, AskForDigits };
SetPinRequest set_pin_request(std::string_view pin, bool profile_has_pin);
inline constexpr std::string_view kPinNothingToRemoveText =
    "This profile has no PIN to remove. Type 4 to 12 digits first.";
// "Unlock" (or the keyboard's Done) with nothing typed sends nothing: the prompt stays and asks
// for the PIN of the profile waiting for it ("Type the PIN for Mia first.").
std::optional<std::string> unlock_without_pin_text(std::string_view pin, std::string_view profile_name);

// ---------------------------------------------------------------- add-on sync

// "" when not linked; else "Linked as <email>. Last synced <when>; <n> add-on(s) managed by
// sync. Sync again after changing add-ons in Stremio."
std::string addon_sync_status_line(const std::optional<LinkStatus>& link, std::int64_t now_unix);
// "never", "just now", "<m> min ago", "<h> h ago" or "<d> days ago".
std::string sync_age_text(std::optional<std::int64_t> last_sync_unix, std::int64_t now_unix);
// The notice of a link (with the sync that follows it): "Linked. Imported <c> catalog and <s>
// source add-on(s)." when the sync imported something, or refused some; when every add-on of the
// account was installed already (a link again after an unlink), "Linked. Your <name> add-ons are
// already installed and up to date."; with none on the account, "Linked. Your <name> account
// has no add-ons to import."
std::string addon_link_notice(const SyncReport& report, std::string_view service_name);

// ---------------------------------------------------------------- add-ons

// An add-on address of nothing but white space installs nothing: the notice says what to type.
bool addon_address_blank(std::string_view address);
inline constexpr std::string_view kAddonAddressMissingText =
    "Paste the add-on's address first (it ends in manifest.json).";

// ---------------------------------------------------------------- the whole view

struct AccountRowData {
    std::string name;
    bool has_password = false;
    bool master = false;
    bool signed_in = false; // the account in use (its "Delete" asks first)
    friend bool operator==(const AccountRowData&, const AccountRowData&) = default;
};

struct AddonRowData {
    std::string name;
    std::string description;
    std::string address;
    bool removable = false;
    friend bool operator==(const AddonRowData&, const AddonRowData&) = default;
};

// What the view is built with besides the gathering.
struct SettingsViewContext {
    IdentityState identity;          // as the gathering was started with
    bool accounts_available = false;
    bool profiles_available = false;
    bool catalog_addons_available = false;
    bool source_addons_available = false;
    bool addon_sync_available = false;
    bool preferences_available = false;
    std::optional<ProfileId> pin_waiting;
    std::vector<std::string> skin_names;
    int skin_index = 0;
    std::string card_size;
    bool display_full_screen = false;
    std::string addon_sync_name = "Stremio";
    bool addon_sync_busy = false;
    std::string addon_installing; // the kind of add-on being installed ("catalog", "source"); "" = none
    std::vector<std::string> cards_busy; // the services (capability keys) whose card action runs
    std::vector<std::string> modules;
    std::int64_t now_unix = 0;
};

// Every field of the settings state, in C++ types.
struct SettingsView {
    std::vector<AccountRowData> accounts;
    std::vector<std::string> avatars;
    std::vector<AvatarRow> avatar_rows;
    std::vector<AddonRowData> catalog_addons;
    std::vector<SettingsSectionRow> sections;
    std::vector<ServiceRow> service_cards;
    std::vector<std::string> modules;
    std::vector<ProfileRow> profiles;
    std::vector<std::string> skins;
    std::vector<AddonRowData> source_addons;
    SettingsAccountState account;
    std::string audio_languages;
    std::string best_match_mb;
    std::string card_size;
    std::string subtitle_languages;
    std::string subtitle_size;
    std::string addon_sync_name;
    std::string addon_sync_status;
    std::string addon_installing;
    int pin_profile_index = -1;
    int skin_index = 0;
    bool anime_dub_first = false;
    bool autoplay = false;
    bool catalog_addons_available = false;
    bool default_scope = false;
    bool english_streams_first = false;
    bool display_full_screen = false;
    bool preferences_available = false;
    bool profiles_available = false;
    bool source_addons_available = false;
    bool subtitle_background = false;
    bool addon_sync_available = false;
    bool addon_sync_busy = false;
    bool addon_sync_linked = false;
    friend bool operator==(const SettingsView&, const SettingsView&) = default;
};

// Settings keep asking again (every few seconds, while they are shown) only while a card waits
// for something: a device sign-in it offers (address and code both there; Trakt, Simkl and Plex
// show their code without marking themselves waiting) or a sign-in in progress.
bool settings_need_refresh(const SettingsSnapshot& data);
// The same, or a card's action still runs: what it changes (an update's download) shows as it goes.
bool settings_need_refresh(const SettingsSnapshot& data, const std::vector<std::string>& cards_busy);
// How often then: every second while a card's action runs (an update's download tells its share
// as it comes), else every 5 s (a sign-in code waiting).
inline constexpr std::chrono::milliseconds kSettingsRefreshWaiting{5000};
inline constexpr std::chrono::milliseconds kSettingsRefreshBusy{1000};
std::chrono::milliseconds settings_refresh_interval(const std::vector<std::string>& cards_busy);

// Module status lines: "<name> <version> — running", "... — failed: <reason>" or
// "... — unknown"; the single line "No feature modules are installed." for none.
struct ModuleLine {
    std::string display_name;
    std::string version;
    std::optional<bool> started; // none: unknown
    std::string reason;
};
std::vector<std::string> module_lines(const std::vector<ModuleLine>& modules);

SettingsView build_settings_view(const SettingsSnapshot& data, const SettingsViewContext& context);

} // namespace nortavine::desktop
