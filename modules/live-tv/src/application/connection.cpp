/*
 * Builds the Live TV connection card, stores what its form sends back and carries out its buttons.
 * Options such as countries and pins live in per-account settings, while providers and extra guide
 * links share one provider list. Edits to that list are passed as a function to
 * change_provider_list, which applies them to the list as it stands at that moment. A new provider
 * is fetched before it is stored, so one that fails to load is never saved. After a change that
 * affects which channels are shown, the account's caches are cleared. The field ids and action ids
 * written into the card are the ones the save and action functions look for.
 */
#include "application/connection.hpp"
#include "application/records.hpp"

#include "application/addresses.hpp"
#include "application/countries.hpp"
#include "application/matching.hpp"
#include "application/pins.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>

namespace nortavine::live_tv {

namespace {

constexpr std::string_view kDescription =
    "Watch channels from your own IPTV subscription. Nortavine doesn't include any channels. The programme guide and "
    "catch-up come from your provider. Details are stored in your system's credential store for this account.";
// Compared whole in iptv_action. It has a hyphen where the single-provider ids have a colon, so it
// can't match the "remove:" prefix.
constexpr std::string_view kRemoveAll = "remove-all";

// Returns nullopt when the form has no such field and an empty string when the field is there but
// blank. Callers depend on the difference: absent leaves a setting alone, blank clears it. If an
// id occurs twice, the first one counts.
std::optional<std::string> field(const FormFields& fields, std::string_view key) {
    for (const auto& [id, value] : fields)
        if (id == key) return std::string(trim_space(value));
    return std::nullopt;
}

// An empty list gives an empty string, which the card and the stored settings use to mean "nothing
// chosen".
std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// The links as the card shows them: user names, passwords, tokens and keys masked, so that
// neither the screen nor a phone filling the form ever holds them.
std::string shown_guides(std::string_view stored) {
    std::vector<std::string> shown;
    for (const auto& link : parse_guide_links(stored)) shown.push_back(mask_address(link));
    return join(shown, ", ");
}

// The links to store from the text sent back: a link still masked stands for the stored link it
// is the masked form of; a masked link that matches none was changed and cannot be read.
std::expected<std::vector<std::string>, ServiceError> guides_to_store(std::string_view sent, std::string_view stored) {
    // Both texts go through the same parser, so a link sent back untouched can be compared with
    // the masked form of its stored original.
    std::vector<std::string> links = parse_guide_links(sent);
    const std::vector<std::string> before = parse_guide_links(stored);
    for (auto& link : links) {
        // A link without the mask was typed in full and is stored as sent.
        if (link.find(kMask) == std::string::npos) continue;
        // The stored link is masked again and compared, so this works only while mask_address
        // gives the same result here as it gave in shown_guides.
        auto same = std::ranges::find_if(before, [&](const std::string& old) { return mask_address(old) == link; });
        // One unreadable link rejects the whole edit, so the stored guides stay as they were.
        if (same == before.end())
            return std::unexpected(make_request_error(
                "Type the changed guide link in full: the parts shown as **** are kept only for links left as they were."));
        link = *same;
    }
    // Restored links may now repeat one another.
    links.erase(std::unique(links.begin(), links.end()), links.end());
    return links;
}

// The third value of each field is its present content, so sending the form back unchanged saves
// the same options again. The ids must match those read in save_iptv_form.
void add_option_fields(ConnectionCard& card, const std::string& countries, const std::string& languages,
                       const std::string& pins, const std::string& guides) {
    card.fields.push_back(CardField{"countries", "Only show channels from these countries (optional)", countries,
                                    "e.g. US, CA - leave empty for all", false});
    card.fields.push_back(
        CardField{"languages", "Hide channels in these languages (optional)", languages, "e.g. French, Spanish", false});
    card.fields.push_back(
        CardField{"pins", "Put live games at the top (teams or leagues)", pins, "e.g. Soo Greyhounds, NHL", false});
    card.fields.push_back(CardField{"guides", "Extra programme guides (XMLTV links, comma-separated, optional)",
                                    guides, "e.g. https://guides.example/epg.xml.gz", false});
}

// The value of each field is left empty, so saved provider details never go into the card.
// save_iptv_form relies on this: any filled provider field means a provider is to be added. The
// prefix changes only the labels, not the ids.
void add_provider_fields(ConnectionCard& card, bool another) {
    const std::string prefix = another ? "Add another: " : "";
    card.fields.push_back(CardField{"m3u", prefix + "M3U playlist URL", "", "https://…/playlist.m3u", true});
    card.fields.push_back(CardField{"server", prefix + "Xtream server", "", "http://provider.example:8080", false});
    card.fields.push_back(CardField{"username", prefix + "Xtream username", "", "", false});
    card.fields.push_back(CardField{"password", prefix + "Xtream password", "", "", true});
    card.fields.push_back(CardField{"portal", prefix + "Stalker portal URL", "", "http://portal.example/c/", false});
    card.fields.push_back(CardField{"mac", prefix + "Stalker MAC address", "", "00:1A:79:00:00:00", true});
}

// Checks the limit, reads the provider from the form, fetches its channels and only then stores
// it. Arguments are taken by value because a coroutine outlives the call expression that started
// it, and a reference could dangle after the first co_await.
Task<ServiceResult<std::string>> add_provider(State state, AccountId account, FormFields fields) {
    const ProviderList current = co_await load_provider_list(state, account);
    // An early answer that spares the fetch. It doesn't settle the matter, since the list may grow
    // while the fetch runs, so the change below tests the limit again.
    if (current.providers.size() >= kMaxProviders)
        co_return std::unexpected(make_request_error("Five providers is the most; remove one to add another."));
    auto provider = provider_from_fields(fields);
    if (!provider) co_return std::unexpected(std::move(provider.error()));
    auto fetched = co_await fetch_provider(state, account, *provider);
    if (!fetched) co_return std::unexpected(std::move(fetched.error()));
    // The channel count is all that is used from the fetched result here. The label has to be made
    // before the provider is moved from.
    const std::size_t channels = fetched->channels.size();
    const std::string label = provider_label(*provider);
    // The list is read again under the account's lock: a save that ran meanwhile is kept.
    Provider adding = std::move(*provider);
    ListChange change = [adding](ProviderList& list) -> std::expected<void, ServiceError> {
        if (list.providers.size() >= kMaxProviders)
            return std::unexpected(make_request_error("Five providers is the most; remove one to add another."));
        std::uint32_t slot = 0;
        // A new slot is one above the highest in use, so it differs from each saved one: slots 0
        // and 2 give 3, and an empty list gives 0. Counting the providers instead would give 2 in
        // the first case, and "remove:2" would then fit two providers.
        for (const auto& saved : list.providers) slot = std::max(slot, saved.slot + 1);
        list.providers.push_back(Saved{slot, adding});
        return {};
    };
    auto stored = co_await change_provider_list(state, account, std::move(change));
    if (!stored) co_return std::unexpected(std::move(stored.error()));
    // Comes after the list is stored. Cleared earlier, the caches could be filled again from the
    // old list.
    state->clear_account_caches(account);
    if (stored->providers.size() == 1) co_return fmt::format("Live TV connected: {} channels.", channels);
    co_return fmt::format("Added {}: {} channels ({} providers).", label, channels, stored->providers.size());
}

} // namespace

// Builds one of three cards: signed out, signed in without a provider, or connected. Each is
// returned as a success, with the situation told in the status text.
Task<ServiceResult<ConnectionCard>> iptv_card(State state, IdentityState identity) {
    ConnectionCard card;
    card.title = "Live TV";
    card.description = std::string(kDescription);
    // Without an account there are no settings to read, so the card has a title, description and
    // status but no fields or actions.
    if (!identity.account_id()) {
        card.status = "Sign in to Nortavine to add an IPTV provider.";
        co_return card;
    }
    const AccountId account = *identity.account_id();
    const auto database = state->database(account);
    const ProviderList list = co_await load_provider_list(state, account);
    std::string countries_key = "countries", languages_key = "hide-languages", pins_key = "pin-live";
    const std::string countries = co_await state->store().read_setting(database, std::move(countries_key));
    const std::string languages = co_await state->store().read_setting(database, std::move(languages_key));
    const std::string pins = co_await state->store().read_setting(database, std::move(pins_key));
    // With no provider saved, the provider fields come first and the options after them. A
    // connected card turns that order round.
    if (list.providers.empty()) {
        add_provider_fields(card, false);
        add_option_fields(card, countries, languages, pins, shown_guides(list.guides));
        card.status =
            "Not connected. Fill in one of: the playlist URL, the Xtream Codes details, or a Stalker portal and MAC address.";
        co_return card;
    }
    add_option_fields(card, countries, languages, pins, shown_guides(list.guides));
    // At the limit the "Add another" fields are left out, since add_provider would refuse the form
    // anyway.
    if (list.providers.size() < kMaxProviders) add_provider_fields(card, true);
    std::vector<std::string> labels;
    for (const auto& saved : list.providers) labels.push_back(provider_label(saved.provider));
    card.status = "Connected: " + join(labels, " \u00B7 ");
    card.actions.push_back(CardAction{"reload", "Reload channels and guide", false});
    // The id carries the slot, not the position in the list, so a card drawn earlier still names
    // the right provider after another one is removed. Slot 3 becomes "remove:3", which
    // iptv_action takes apart again.
    for (const auto& saved : list.providers)
        card.actions.push_back(CardAction{fmt::format("remove:{}", saved.slot), "Remove " + provider_label(saved.provider), false});
    if (list.providers.size() > 1) card.actions.push_back(CardAction{std::string(kRemoveAll), "Remove all IPTV providers", false});
    // Set only on this path; the two earlier returns leave the default.
    card.connected = true;
    co_return card;
}

// Saves the options that are in the form, then either hands over to add_provider or answers with
// one sentence for each option saved. Options are written one by one, so an error further down
// leaves the earlier ones stored.
Task<ServiceResult<std::string>> save_iptv_form(State state, IdentityState identity, FormFields fields) {
    if (!identity.account_id()) co_return std::unexpected(make_request_error("Sign in to Nortavine first."));
    const AccountId account = *identity.account_id();
    const auto database = state->database(account);
    std::vector<std::string> sentences;

    // These stay unset for fields the form didn't have. The closing sentences use that to report
    // only what was saved.
    std::optional<std::string> countries, pins, languages;
    std::optional<std::size_t> guide_count;
    if (auto text = field(fields, "countries")) {
        // The cleaned-up text is stored, not what was typed: "usa; Canada" becomes "US, CA". Names
        // that aren't recognised drop out, and a blank field stores an empty string, meaning all
        // countries.
        countries = join(parse_countries(*text), ", ");
        std::string key = "countries";
        std::string value = *countries;
        auto written = co_await state->store().write_setting(database, std::move(key), std::move(value));
        if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
        state->clear_account_caches(account);
    }
    if (auto text = field(fields, "pins")) {
        pins = join(parse_pins(*text), ", ");
        std::string key = "pin-live";
        std::string value = *pins;
        auto written = co_await state->store().write_setting(database, std::move(key), std::move(value));
        if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
    }
    if (auto text = field(fields, "languages")) {
        languages = format_languages(parse_hidden_languages(*text));
        std::string key = "hide-languages";
        std::string value = *languages;
        auto written = co_await state->store().write_setting(database, std::move(key), std::move(value));
        if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
        state->clear_account_caches(account);
    }
    if (auto text = field(fields, "guides")) {
        // The links may carry a user name and password, so they live in the credential entry.
        // The card showed them masked; the masked ones are read back under the entry's lock.
        std::string sent = *text;
        // Shared because the change function is moved away below, while the number it works out is
        // needed after it has run.
        auto count = std::make_shared<std::size_t>(0);
        ListChange change = [sent, count](ProviderList& list) -> std::expected<void, ServiceError> {
            auto links = guides_to_store(sent, list.guides);
            if (!links) return std::unexpected(std::move(links.error()));
            *count = links->size();
            list.guides = join(*links, ", ");
            return {};
        };
        auto stored = co_await change_provider_list(state, account, std::move(change));
        if (!stored) co_return std::unexpected(std::move(stored.error()));
        // Runs whenever the guides field was in the form, even if the links are the same. It
        // follows the stored change, so a rejected link leaves the loaded guide untouched.
        state->invalidate_extra_guides(account);
        // The stored extra guide is replaced with an empty one, so programmes from links no longer
        // listed don't linger. The result is ignored: the links are already saved, and the save is
        // reported as done either way.
        std::vector<Programme> none;
        AliasMap no_aliases;
        (void)co_await state->store().replace_extra_guide(database, std::move(none), std::move(no_aliases), 0);
        state->guide_changed(account);
        guide_count = *count;
    }

    // One non-blank provider field is enough to count as adding a provider. Values are trimmed
    // first, so spaces alone don't count.
    const bool provider_input = std::ranges::any_of(
        std::initializer_list<std::string_view>{"m3u", "server", "username", "password", "portal", "mac"},
        [&](std::string_view key) {
            auto value = field(fields, key);
            return value && !value->empty();
        });
    bool has_providers = true;
    // The list is read only when no provider details were sent. If none is saved either, the form
    // still goes to add_provider, so the user gets its answer about the missing details and not a
    // sentence about options. The options above are stored by then.
    if (!provider_input) has_providers = !(co_await load_provider_list(state, account)).providers.empty();
    if (provider_input || !has_providers) co_return co_await add_provider(state, account, std::move(fields));

    // A set but empty value means the option was cleared, which has its own wording. If the form
    // held none of the options, the answer is an empty string.
    if (countries)
        sentences.push_back(countries->empty() ? std::string("Showing channels from all countries.")
                                               : "Showing channels from " + *countries + " only.");
    if (languages)
        sentences.push_back(languages->empty() ? std::string("No languages hidden.") : "Hiding " + *languages + " channels.");
    if (guide_count)
        sentences.push_back(*guide_count == 0
                                ? std::string("No extra guides.")
                                : fmt::format("{} extra guide(s) will load in the background when you open Live TV.",
                                              *guide_count));
    if (pins) sentences.push_back(pins->empty() ? std::string("No live games pinned.") : "Live " + *pins + " games go to the top.");
    co_return join(sentences, " ");
}

// Handles "reload", "remove-all" and "remove:" followed by a slot number. Other ids are refused
// without changing anything.
Task<ServiceResult<std::string>> iptv_action(State state, IdentityState identity, std::string action) {
    if (!identity.account_id()) co_return std::unexpected(make_request_error("Not signed in."));
    const AccountId account = *identity.account_id();
    if (action == "reload") {
        // Has to come before load_lineup, which could otherwise answer from what is cached.
        state->clear_account_caches(account);
        (void)co_await state->store().reset_guide_fetch_times(state->database(account));
        auto loaded = co_await load_lineup(state, account);
        if (auto* error = std::get_if<ServiceError>(&loaded)) co_return std::unexpected(std::move(*error));
        // Stays 0 when the load gives neither an error nor a lineup.
        std::size_t count = 0;
        if (auto* lineup = std::get_if<std::shared_ptr<const Lineup>>(&loaded)) count = (*lineup)->channels->size();
        co_return fmt::format("Reloaded {} channels.", count);
    }
    if (action == kRemoveAll) {
        // Only the providers go. The extra guide links in the same list, and the options in the
        // settings, are kept for the next provider.
        ListChange change = [](ProviderList& list) -> std::expected<void, ServiceError> {
            list.providers.clear();
            return {};
        };
        auto stored = co_await change_provider_list(state, account, std::move(change));
        if (!stored) co_return std::unexpected(std::move(stored.error()));
        state->clear_account_caches(account);
        co_return std::string("Removed IPTV providers.");
    }
    // The 7 below is the length of "remove:", so "remove:3" leaves "3" to parse.
    if (action.starts_with("remove:")) {
        // Only a valid slot removes anything; no other id ever removes every provider.
        auto slot = parse_unsigned32(std::string_view(action).substr(7));
        if (!slot) co_return std::unexpected(make_request_error("Unknown action."));
        // Carries the label out of the change function, which is moved into change_provider_list
        // before it runs.
        auto removed = std::make_shared<std::optional<std::string>>();
        ListChange change = [slot = *slot, removed](ProviderList& list) -> std::expected<void, ServiceError> {
            // Looked up in the list handed to the change, not in one read earlier. If the same
            // button is pressed twice, the second call finds no such slot and reports that it was
            // already removed.
            auto found = std::ranges::find_if(list.providers, [&](const Saved& saved) { return saved.slot == slot; });
            if (found == list.providers.end())
                return std::unexpected(make_service_error(ServiceErrorKind::NotFound, "Already removed."));
            *removed = provider_label(found->provider);
            // The label is taken before this line because erasing makes the iterator invalid.
            list.providers.erase(found);
            return {};
        };
        auto stored = co_await change_provider_list(state, account, std::move(change));
        if (!stored) co_return std::unexpected(std::move(stored.error()));
        state->clear_account_caches(account);
        co_return "Removed " + removed->value_or("IPTV provider") + ".";
    }
    co_return std::unexpected(make_request_error("Unknown action."));
}

} // namespace nortavine::live_tv
