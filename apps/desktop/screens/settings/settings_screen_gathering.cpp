/*
 * Turns one set of services and one identity into a SettingsSnapshot, either with all reads handed
 * over together or with one read after another. Small coroutines each wrap one service call and
 * settle for a default when there is no answer, so one missing or failing service leaves the other
 * parts intact. Preferences and connection cards are lists of reads, built by shared helpers and
 * folded into the snapshot by two more. Both entry points go through the same coroutines and
 * helpers, so a new part of the snapshot has to be added to both.
 */
#include "screens/settings/settings_screen_gathering.hpp"

#include "screens/settings/core/settings_model.hpp"

#include "nortavine/runtime/gather.hpp"

#include <optional>
#include <string>
#include <tuple>

namespace nortavine::desktop {
namespace {

// Each part answers its empty value when its service is missing or its call fails: nothing is
// shown or logged for it.

Task<std::vector<AccountSummary>> gather_list_accounts(std::shared_ptr<AccountsService> accounts) {
    // The service is taken by value, here and in the reads below: the coroutine's frame then holds
    // its own reference, and the service outlives the wait whatever the caller does with its
    // sources.
    if (!accounts) co_return std::vector<AccountSummary>{};
    auto listed = co_await accounts->list_accounts();
    if (!listed.is_ready()) co_return std::vector<AccountSummary>{};
    co_return std::move(listed.value());
}

// The default differs from the other parts: without an accounts service the settings count as
// unlocked. The call answers a plain bool, so there is no failed result to turn into a default.
Task<bool> gather_settings_unlocked(std::shared_ptr<AccountsService> accounts) {
    if (!accounts) co_return true;
    const bool unlocked = co_await accounts->settings_unlocked();
    co_return unlocked;
}

Task<std::vector<ProfileSummary>> gather_list_profiles(std::shared_ptr<ProfilesService> profiles, IdentityState identity) {
    // Profiles are listed per account, so an identity without an account gives an empty list and
    // the service is not asked.
    const std::optional<AccountId> account = identity.account_id();
    if (!profiles || !account) co_return std::vector<ProfileSummary>{};
    const AccountId id = *account;
    auto listed = co_await profiles->list_profiles(id);
    if (!listed.is_ready()) co_return std::vector<ProfileSummary>{};
    co_return std::move(listed.value());
}

Task<std::vector<AddonListing>> gather_list_catalog_addons(std::shared_ptr<CatalogAddonsService> addons, IdentityState identity) {
    if (!addons) co_return std::vector<AddonListing>{};
    auto listed = co_await addons->list_catalog_addons(identity);
    if (!listed) co_return std::vector<AddonListing>{};
    co_return std::move(*listed);
}

Task<std::vector<AddonListing>> gather_list_source_addons(std::shared_ptr<SourceAddonsService> addons, IdentityState identity) {
    if (!addons) co_return std::vector<AddonListing>{};
    auto listed = co_await addons->list_source_addons(identity);
    std::vector<AddonListing> rows;
    if (!listed.is_ready()) co_return rows;
    // The cast moves only the AddonListing part of each installed add-on, so source and catalog
    // rows have the same type in the snapshot.
    for (InstalledAddon& addon : listed.value()) rows.push_back(static_cast<AddonListing&&>(std::move(addon)));
    co_return rows;
}

Task<std::optional<LinkStatus>> gather_link_status(std::shared_ptr<AddonSyncService> sync, IdentityState identity) {
    if (!sync) co_return std::nullopt;
    auto status = co_await sync->link_status(identity);
    // A status that could not be read and a missing sync both end as nullopt; the snapshot does
    // not tell them apart.
    if (!status.is_ready()) co_return std::nullopt;
    co_return std::move(status.value());
}

Task<std::optional<std::string>> gather_read_preference(std::shared_ptr<PreferencesService> preferences, IdentityState identity,
                                                 std::string key) {
    // The service is not tested for null here: gather_preference_reads makes these tasks only when
    // there is one.
    auto read = co_await preferences->get_preference(identity, std::move(key));
    if (!read.is_ready()) co_return std::nullopt;
    co_return std::move(read.value());
}

Task<std::optional<SettingsCard>> gather_read_card(CapabilityKey service, std::shared_ptr<ConnectionService> connection,
                                            IdentityState identity) {
    auto card = co_await connection->card(identity);
    if (!card) co_return std::nullopt;
    // The service's key travels with its card, so a place in the card list can be turned back into
    // the service later.
    SettingsCard entry{std::move(service), std::move(*card)};
    co_return entry;
}

// Makes one read per key, in the order of kSettingsPreferenceKeys. The values are passed on
// without their keys, so their position alone says which is which: when the second of three reads
// fails, the list is value, nullopt, value, and the third keeps its place.
std::vector<Task<std::optional<std::string>>> gather_preference_reads(const SettingsSources& sources) {
    std::vector<Task<std::optional<std::string>>> reads;
    if (!sources.preferences) return reads;
    for (const std::string_view key : kSettingsPreferenceKeys)
        reads.push_back(gather_read_preference(sources.preferences, sources.identity, std::string(key)));
    return reads;
}

std::vector<Task<std::optional<SettingsCard>>> gather_card_reads(const SettingsSources& sources) {
    std::vector<Task<std::optional<SettingsCard>>> reads;
    // Null connections are skipped, which is why gather_read_card can call its connection
    // untested. The cards follow the order of `connections`.
    for (const auto& [key, connection] : sources.connections)
        if (connection) reads.push_back(gather_read_card(key, connection, sources.identity));
    return reads;
}

SettingsPreferences gather_preferences_of(const SettingsSources& sources, const std::vector<std::optional<std::string>>& reads) {
    // The service pointer decides, not the reads: a service whose reads all failed still goes
    // through settings_preferences, with a nullopt for each key.
    return sources.preferences ? settings_preferences(reads) : settings_preferences_without_service();
}

// Cards that could not be read are left out and the gap closes. With services A, B and C where B
// fails, the list is A, C, and C is at place 1, so a place here is not an index into
// `connections`.
std::vector<SettingsCard> gather_cards_of(std::vector<std::optional<SettingsCard>> read) {
    std::vector<SettingsCard> cards;
    for (auto& card : read)
        if (card) cards.push_back(std::move(*card));
    return cards;
}

} // namespace

Task<SettingsSnapshot> gather_settings(SettingsSources sources) {
    auto accounts = gather_list_accounts(sources.accounts);
    auto unlocked = gather_settings_unlocked(sources.accounts);
    auto profiles = gather_list_profiles(sources.profiles, sources.identity);
    auto catalog = gather_list_catalog_addons(sources.catalog_addons, sources.identity);
    auto source = gather_list_source_addons(sources.source_addons, sources.identity);
    auto link = gather_link_status(sources.addon_sync, sources.identity);
    // The inner gather makes one task of a list whose length is known only at run time, so it can
    // be awaited beside the single reads.
    auto preferences = gather(gather_preference_reads(sources));
    auto cards = gather(gather_card_reads(sources));
    // The names are bound by position and must follow the order of the arguments below. The
    // catalog and source lists have the same type, so swapping those two would still compile.
    auto [listed, open, profile_list, catalog_list, source_list, status, reads, card_list] =
        co_await gather_all(std::move(accounts), std::move(unlocked), std::move(profiles), std::move(catalog),
                            std::move(source), std::move(link), std::move(preferences), std::move(cards));
    SettingsSnapshot snapshot;
    snapshot.accounts = std::move(listed);
    snapshot.settings_unlocked = open;
    snapshot.profiles = std::move(profile_list);
    // Only the avatars are moved out of `sources`; the tasks were given copies, so its preferences
    // pointer is still there for gather_preferences_of below.
    snapshot.avatars = std::move(sources.avatars);
    snapshot.catalog_addons = std::move(catalog_list);
    snapshot.source_addons = std::move(source_list);
    snapshot.addon_sync = std::move(status);
    snapshot.preferences = gather_preferences_of(sources, reads);
    snapshot.cards = gather_cards_of(std::move(card_list));
    co_return snapshot;
}

Task<SettingsSnapshot> gather_settings_in_turn(SettingsSources sources) {
    SettingsSnapshot snapshot;
    snapshot.accounts = co_await gather_list_accounts(sources.accounts);
    snapshot.settings_unlocked = co_await gather_settings_unlocked(sources.accounts);
    snapshot.profiles = co_await gather_list_profiles(sources.profiles, sources.identity);
    snapshot.avatars = sources.avatars;
    snapshot.catalog_addons = co_await gather_list_catalog_addons(sources.catalog_addons, sources.identity);
    snapshot.source_addons = co_await gather_list_source_addons(sources.source_addons, sources.identity);
    snapshot.addon_sync = co_await gather_link_status(sources.addon_sync, sources.identity);
    std::vector<Task<std::optional<std::string>>> preference_asks = gather_preference_reads(sources);
    std::vector<std::optional<std::string>> reads;
    // Each read adds exactly one entry, a nullopt too, which keeps the values lined up with their
    // keys.
    for (auto& read : preference_asks) reads.push_back(co_await std::move(read));
    snapshot.preferences = gather_preferences_of(sources, reads);
    std::vector<Task<std::optional<SettingsCard>>> card_asks = gather_card_reads(sources);
    std::vector<std::optional<SettingsCard>> cards;
    for (auto& read : card_asks) cards.push_back(co_await std::move(read));
    snapshot.cards = gather_cards_of(std::move(cards));
    co_return snapshot;
}

} // namespace nortavine::desktop
