/*
 * Turns a snapshot of the settings data and the context of the window into the view that the
 * settings screen shows. build_settings_view does the joining: it works out the account state
 * first, then the rows of accounts, avatars, add-ons, cards and profiles, and last the section
 * list, which depends on the account state and on where the cards fell. The smaller functions
 * beside it decide single questions, such as which profile choice needs a PIN, where a requested
 * place lands or whether the view must be refreshed. They work on their arguments alone and keep
 * nothing between calls.
 */
#include "screens/settings/core/settings_model.hpp"

#include "screens/settings/core/preferences.hpp"
#include "screens/settings/core/services_page.hpp"

#include "nortavine/text/shown_text.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <array>

namespace nortavine::desktop {

// ---------------------------------------------------------------- preference reading forms

std::string preference_text(const std::optional<std::string>& stored) { return stored.value_or(std::string()); }

// The two flag readers differ in what a missing or unknown value means: this one is true for "on"
// alone, preference_off_flag is false for "off" alone. A stored "yes" therefore reads as false
// here and as true there.
bool preference_on_flag(const std::optional<std::string>& stored) { return stored && *stored == "on"; }

bool preference_off_flag(const std::optional<std::string>& stored) { return !(stored && *stored == "off"); }

// The reads are matched to the preferences by position, 0 to 7, so whoever fills the list must
// keep this order; swapping two entries would go unnoticed, since they share one type.
SettingsPreferences settings_preferences(const std::vector<std::optional<std::string>>& reads) {
    // A list that is too short reads as nothing stored for the missing places, which gives empty
    // texts, no subtitle background, and true for anime_dub_first and autoplay.
    auto read = [&reads](std::size_t i) { return i < reads.size() ? reads[i] : std::nullopt; };
    SettingsPreferences preferences;
    preferences.subtitle_size = preference_text(read(0));
    preferences.subtitle_background = preference_on_flag(read(1));
    preferences.stream_language = preference_text(read(2));
    preferences.anime_dub_first = preference_off_flag(read(3));
    preferences.best_match_max_mb = preference_text(read(4));
    preferences.autoplay = preference_off_flag(read(5));
    preferences.audio_languages = preference_text(read(6));
    preferences.subtitle_languages = preference_text(read(7));
    return preferences;
}

// Not the same as reading an empty list: autoplay is false here, while settings_preferences({})
// makes it true.
SettingsPreferences settings_preferences_without_service() {
    SettingsPreferences preferences;
    preferences.subtitle_background = false;
    preferences.anime_dub_first = true;
    preferences.autoplay = false;
    return preferences;
}

// ---------------------------------------------------------------- who is signed in

SettingsAccountState settings_account_state(const std::vector<AccountSummary>& accounts, bool settings_unlocked,
                                            bool accounts_available, const IdentityState& identity) {
    SettingsAccountState state;
    state.accounts_available = accounts_available;
    state.signed_in = identity.account_id().has_value();
    state.master_exists = std::ranges::any_of(accounts, [](const AccountSummary& a) { return a.master; });
    // Without an accounts service there is nothing to unlock with, so the lock counts as open
    // whatever settings_unlocked says.
    state.lock_open = settings_unlocked || !accounts_available;
    if (const auto id = identity.account_id()) {
        const auto listed = std::ranges::find(accounts, *id, &AccountSummary::id);
        // An id that is not in the list still counts as signed in; is_master, the name and the
        // avatar then keep their defaults.
        if (listed != accounts.end()) {
            state.is_master = listed->master;
            state.account_name = listed->name;
            state.account_avatar = listed->avatar;
        }
    }
    return state;
}

// ---------------------------------------------------------------- the section list

bool settings_open(const SettingsSectionInputs& inputs) { return inputs.lock_open || !inputs.accounts_available; }

std::vector<SettingsSectionRow> build_settings_sections(const SettingsSectionInputs& in) {
    struct Entry {
        const char* group;
        const char* id;
        const char* title;
        const char* icon;
        bool present;
    };
    // The lock hides rows through this one value. Account, Edit User and Downloads do not ask for
    // it, so a locked guest sees Account alone and a locked signed-in user can still reach the
    // other two when their own conditions hold.
    const bool open = settings_open(in);
    // The order here is the order on screen. Entries of one group must stay next to each other,
    // because a heading is written wherever the group changes, and a split group would get its
    // heading twice.
    const Entry entries[] = {
        {"Profile", "account", "Account", "user", true},
        {"Profile", "edit-user", "Edit User", "user", in.signed_in && in.has_avatars},
        {"Profile", "profiles", "Profiles", "users", open && in.signed_in && in.profiles_available},
        {"Profile", "downloads", "Downloads", "download", in.signed_in && in.card_in_downloads},
        {"Playback", "playback", "Playback", "play", open && in.preferences_available},
        {"Playback", "subtitles", "Subtitles", "subtitles", open && in.preferences_available},
        {"Sources", "addons", "Add-ons", "grid",
         open && (in.catalog_addons_available || in.source_addons_available ||
                  (in.signed_in && in.addon_sync_available) || in.card_in_addons)},
        {"Sources", "services", "Services", "link", open && in.card_in_services},
        {"System", "appearance", "Appearance", "palette", open},
        {"System", "about", "About", "info", open},
    };
    std::vector<SettingsSectionRow> rows;
    std::string_view last_group;
    for (const Entry& entry : entries) {
        if (!entry.present) continue;
        SettingsSectionRow row;
        // The heading goes on the first row present of a group, not on its first entry: with
        // Add-ons absent, "Sources" is put on Services. Comparing through a string_view compares
        // the text, not the pointers.
        if (last_group != entry.group) row.group = entry.group;
        last_group = entry.group;
        row.icon = entry.icon;
        row.id = entry.id;
        row.title = entry.title;
        rows.push_back(std::move(row));
    }
    return rows;
}

// ---------------------------------------------------------------- a place asked for

SettingsLanding settings_landing(const SettingsPlace& asked, const std::vector<SettingsSectionRow>& sections,
                                 const SettingsAccountState& account) {
    // A section that is listed wins outright and keeps the anchor asked for, even while the
    // settings are locked.
    if (std::ranges::any_of(sections, [&](const SettingsSectionRow& row) { return row.id == asked.section; }))
        return {asked, false};
    // A missing section is put down to the lock only if there is a master and the lock is closed;
    // the landing is then the unlock place on the account page, with the flag set.
    if (account.accounts_available && account.master_exists && !account.lock_open)
        return {{"account", std::string(kUnlockAnchor)}, true};
    // The lock does not explain the absence, so the section is kept and the anchor inside it is
    // dropped.
    return {{asked.section, {}}, false};
}

// ---------------------------------------------------------------- avatars and profiles

std::vector<AvatarRow> avatar_rows(const std::vector<std::string>& avatars) {
    static constexpr std::array<std::uint32_t, 8> kPalette{0xe50914, 0x1f6feb, 0x2da44e, 0xf2a900,
                                                           0x8250df, 0x0fa3b1, 0xe85d9e, 0xf26b1d};
    std::vector<AvatarRow> rows;
    // Cuts the list into rows of 8, the last one shorter when the count does not divide evenly; 10
    // avatars give rows of 8 and 2, none give no row.
    for (std::size_t first = 0; first < avatars.size(); first += 8) {
        AvatarRow row;
        row.first_index = first;
        const std::size_t r = first / 8;
        // Adding the row number shifts the colours by one per row, so a cell never has the colour
        // of the one right above it. Avatar 9 sits at r 1, c 1 and takes palette entry 2.
        for (std::size_t c = 0; c < 8 && first + c < avatars.size(); ++c)
            row.cells.push_back({avatars[first + c], kPalette[(r + c) % kPalette.size()]});
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {

bool ascii_letter_or_digit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The name has the word "kids" in it, in any case ("Kids", "The kids' room"); a byte of another
// script next to it makes it part of a longer word.
bool name_says_kids(std::string_view name) {
    constexpr std::string_view kWord = "kids";
    // Written as a sum because name.size() - 4 would wrap around for a name shorter than the word.
    for (std::size_t at = 0; at + kWord.size() <= name.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < kWord.size() && same; ++i) {
            const char c = name[at + i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == kWord[i];
        }
        // A match inside a longer word does not end the search: in "Skids kids" the one at 1 fails
        // on the "S" before it, and the one at 6 is accepted.
        if (!same) continue;
        // Bytes from 0x80 up belong to multi-byte characters in UTF-8. The cast is needed where
        // char is signed, since such bytes would be negative there and never reach 0x80.
        const auto part_of_word = [](char c) { return ascii_letter_or_digit(c) || static_cast<unsigned char>(c) >= 0x80; };
        const bool starts = at == 0 || !part_of_word(name[at - 1]);
        const bool ends = at + kWord.size() == name.size() || !part_of_word(name[at + kWord.size()]);
        if (starts && ends) return true;
    }
    return false;
}

} // namespace

std::string profile_label(const ProfileSummary& profile) {
    std::string label = profile.avatar + " " + profile.name;
    // Said once: a kids profile named "Kids" needs no " (Kids)" after its name.
    if (profile.kids && !name_says_kids(profile.name)) label += " (Kids)";
    return label;
}

std::vector<ProfileRow> profile_rows(const std::vector<ProfileSummary>& profiles, const IdentityState& identity) {
    // Without an active profile no row is marked as the current one.
    const std::optional<ProfileId> active = identity.profile_id();
    std::vector<ProfileRow> rows;
    rows.reserve(profiles.size());
    for (const ProfileSummary& profile : profiles)
        rows.push_back({profile_label(profile), active && *active == profile.id, profile.has_pin});
    return rows;
}

// ---------------------------------------------------------------- choosing rows

std::optional<std::size_t> settings_row(int row, std::size_t size) {
    if (row < 0 || static_cast<std::size_t>(row) >= size) return std::nullopt;
    return static_cast<std::size_t>(row);
}

ProfileChoice choose_profile(int row, const std::vector<ProfileSummary>& profiles,
                             const std::optional<ProfileId>& active) {
    // A negative row stands for no profile at all and is entered without a PIN. It has to be
    // handled before settings_row, which would refuse it like a row past the end.
    if (row < 0) return {ProfileChoice::Kind::Enter, std::nullopt};
    const auto at = settings_row(row, profiles.size());
    if (!at) return {};
    const ProfileSummary& profile = profiles[*at];
    // Asked before the PIN, so choosing the profile already in use does not ask for its PIN again.
    if (active && *active == profile.id) return {ProfileChoice::Kind::Kept, profile.id};
    return {profile.has_pin ? ProfileChoice::Kind::AskPin : ProfileChoice::Kind::Enter, profile.id};
}

int pin_profile_index(const std::optional<ProfileId>& waiting, const std::vector<ProfileSummary>& profiles) {
    // -1 covers both cases: nobody is waiting for a PIN, or the waiting profile has left the list.
    // The index is looked up by id because places can shift when the list changes.
    if (!waiting) return -1;
    const auto found = std::ranges::find(profiles, *waiting, &ProfileSummary::id);
    return found == profiles.end() ? -1 : static_cast<int>(found - profiles.begin());
}

SetPinRequest set_pin_request(std::string_view pin, bool profile_has_pin) {
    // Typed text is saved whether or not the profile has a PIN already; an empty field removes an
    // existing PIN and otherwise asks for digits. What was typed is not examined here.
    if (!pin.empty()) return SetPinRequest::Save;
    return profile_has_pin ? SetPinRequest::Remove : SetPinRequest::AskForDigits;
}

std::optional<std::string> unlock_without_pin_text(std::string_view pin, std::string_view profile_name) {
    if (!pin.empty()) return std::nullopt;
    if (profile_name.empty()) return std::string("Type the profile's PIN first.");
    return "Type the PIN for " + std::string(profile_name) + " first.";
}

// ---------------------------------------------------------------- add-on sync

std::string sync_age_text(std::optional<std::int64_t> last_sync_unix, std::int64_t now_unix) {
    if (!last_sync_unix) return "never";
    // A last sync later than now, as after the clock was set back, counts as age 0 and reads "just
    // now".
    const std::int64_t age = std::max<std::int64_t>(0, now_unix - *last_sync_unix);
    if (age < 60) return "just now";
    // The divisions round down, so 119 seconds give "1 min ago" and 7199 seconds "1 h ago".
    if (age < 3600) return std::to_string(age / 60) + " min ago";
    if (age < 86400) return std::to_string(age / 3600) + " h ago";
    return std::to_string(age / 86400) + " days ago";
}

std::string addon_sync_status_line(const std::optional<LinkStatus>& link, std::int64_t now_unix) {
    // A link without an email gives no line; build_settings_view sets addon_sync_linked by the
    // same condition, so the two agree.
    if (!link || !link->email) return {};
    return "Linked as " + *link->email + ". Last synced " + sync_age_text(link->last_sync_unix, now_unix) + "; " +
           std::to_string(link->synced_count) +
           " add-on(s) managed by sync. Sync again after changing add-ons in Stremio.";
}

std::string addon_link_notice(const SyncReport& report, std::string_view service_name) {
    // The first count is widened before the addition, so the sum is formed in 64 bits.
    const std::uint64_t added = std::uint64_t{report.catalog_added} + report.source_added;
    // Equal counts mean that nothing was skipped for a reason other than being installed already.
    // With 0 added, 3 skipped and 2 already installed, the line with the counts is used instead.
    if (added == 0 && report.skipped == report.already_installed) {
        const std::string name(service_name);
        if (report.already_installed > 0) return "Linked. Your " + name + " add-ons are already installed and up to date.";
        return "Linked. Your " + name + " account has no add-ons to import.";
    }
    return "Linked. Imported " + std::to_string(report.catalog_added) + " catalog and " +
           std::to_string(report.source_added) + " source add-on(s).";
}

// ---------------------------------------------------------------- add-ons

bool addon_address_blank(std::string_view address) { return trim_unicode_white_space(address).empty(); }

// ---------------------------------------------------------------- the whole view

bool settings_need_refresh(const SettingsSnapshot& data) {
    for (const SettingsCard& entry : data.cards) {
        const ConnectionCard& card = entry.card;
        if (card.waiting) return true;
        // A sign-in calls for refreshing only once it has both an address and a code; with one of
        // them still empty it does not count, though a waiting card does without either.
        if (card.sign_in && !card.sign_in->address.empty() && !card.sign_in->code.empty()) return true;
    }
    return false;
}

// A busy card is reason enough by itself, even if the snapshot shows no card waiting.
bool settings_need_refresh(const SettingsSnapshot& data, const std::vector<std::string>& cards_busy) {
    return !cards_busy.empty() || settings_need_refresh(data);
}

std::chrono::milliseconds settings_refresh_interval(const std::vector<std::string>& cards_busy) {
    return cards_busy.empty() ? kSettingsRefreshWaiting : kSettingsRefreshBusy;
}

std::vector<std::string> module_lines(const std::vector<ModuleLine>& modules) {
    if (modules.empty()) return {"No feature modules are installed."};
    std::vector<std::string> lines;
    lines.reserve(modules.size());
    for (const ModuleLine& module : modules) {
        // started has three states: unset gives "unknown", true "running" and false "failed: "
        // with the reason. The first test must come first, as the second one dereferences it.
        std::string status = !module.started ? "unknown" : *module.started ? "running" : "failed: " + plain_reason(module.reason);
        lines.push_back(module.display_name + " " + module.version + " \u2014 " + status);
    }
    return lines;
}

namespace {

// An add-on's name and description are its own texts: cut as a title and an overview are (an
// add-on listed before manifests were cut when read may still carry them whole).
std::vector<AddonRowData> addon_rows(const std::vector<AddonListing>& addons) {
    std::vector<AddonRowData> rows;
    rows.reserve(addons.size());
    for (const AddonListing& addon : addons) {
        rows.push_back({shown_text(addon.name, kShownTitleLength), shown_text(addon.description, kShownOverviewLength),
                        addon.url, addon.removable});
    }
    return rows;
}

} // namespace

SettingsView build_settings_view(const SettingsSnapshot& data, const SettingsViewContext& context) {
    SettingsView view;
    // Worked out first because the section inputs below take lock_open and signed_in from it.
    view.account = settings_account_state(data.accounts, data.settings_unlocked, context.accounts_available, context.identity);
    // An empty optional equals no id, so for a guest no account row is marked as signed in.
    const std::optional<AccountId> signed_in = context.identity.account_id();
    for (const AccountSummary& account : data.accounts)
        view.accounts.push_back({account.name, account.has_password, account.master, signed_in == account.id});
    view.avatars = data.avatars;
    view.avatar_rows = avatar_rows(data.avatars);
    view.catalog_addons = addon_rows(data.catalog_addons);
    view.source_addons = addon_rows(data.source_addons);
    bool card_in_addons = false;
    bool card_in_services = false;
    bool card_in_downloads = false;
    for (const SettingsCard& entry : data.cards) {
        ServiceRow row = settings_card_row(entry.service, entry.card);
        row.busy = std::ranges::find(context.cards_busy, row.service) != context.cards_busy.end();
        // Any section other than the two named ones counts for the services page, the same split
        // as in service_card_on_page. If the two rules drifted apart, a page could be listed
        // without a card, or a card could have no page listed.
        if (row.section == kAddonsCardSection) card_in_addons = true;
        else if (row.section == kDownloadsCardSection) card_in_downloads = true;
        else card_in_services = true;
        // The cards of all pages stay in one list in the snapshot's order; row is moved from here,
        // so its section has to be read before.
        view.service_cards.push_back(std::move(row));
    }
    view.modules = context.modules;
    view.profiles = profile_rows(data.profiles, context.identity);
    view.skins = context.skin_names;

    const SettingsPreferences& preferences = data.preferences;
    view.audio_languages = preferences.audio_languages;
    // Only an empty text falls back to "5120"; a stored one is shown as it is, without being
    // checked as a number.
    view.best_match_mb = preferences.best_match_max_mb.empty() ? "5120" : preferences.best_match_max_mb;
    view.card_size = context.card_size;
    view.subtitle_languages = preferences.subtitle_languages;
    view.subtitle_size = preferences.subtitle_size.empty() ? "medium" : preferences.subtitle_size;
    view.addon_sync_name = context.addon_sync_available ? context.addon_sync_name : "Stremio";
    view.addon_sync_status = addon_sync_status_line(data.addon_sync, context.now_unix);
    view.pin_profile_index = pin_profile_index(context.pin_waiting, data.profiles);
    // An index outside the skin names becomes 0, and so does one for an empty list, where 0 names
    // no skin. The sign is tested before the cast to an unsigned type.
    view.skin_index = context.skin_index >= 0 && static_cast<std::size_t>(context.skin_index) < context.skin_names.size()
                          ? context.skin_index
                          : 0;
    view.anime_dub_first = preferences.anime_dub_first;
    view.autoplay = preferences.autoplay;
    view.catalog_addons_available = context.catalog_addons_available;
    view.default_scope = !context.identity.profile_id().has_value();
    // Anything but "any" puts English first, so a preference never stored does too.
    view.english_streams_first = preferences.stream_language != "any";
    view.display_full_screen = context.display_full_screen;
    view.preferences_available = context.preferences_available;
    view.profiles_available = context.profiles_available;
    view.source_addons_available = context.source_addons_available;
    view.subtitle_background = preferences.subtitle_background;
    view.addon_sync_available = context.addon_sync_available;
    view.addon_sync_busy = context.addon_sync_busy;
    view.addon_installing = context.addon_installing;
    view.addon_sync_linked = data.addon_sync && data.addon_sync->email.has_value();

    // Filled last, once the loop over the cards has settled the three card flags and view.account
    // holds the lock state.
    SettingsSectionInputs sections;
    sections.accounts_available = context.accounts_available;
    sections.lock_open = view.account.lock_open;
    sections.signed_in = view.account.signed_in;
    sections.has_avatars = !data.avatars.empty();
    sections.profiles_available = context.profiles_available;
    sections.preferences_available = context.preferences_available;
    sections.catalog_addons_available = context.catalog_addons_available;
    sections.source_addons_available = context.source_addons_available;
    sections.addon_sync_available = context.addon_sync_available;
    sections.card_in_addons = card_in_addons;
    sections.card_in_services = card_in_services;
    sections.card_in_downloads = card_in_downloads;
    view.sections = build_settings_sections(sections);
    return view;
}

} // namespace nortavine::desktop
