/*
 * Serves the TMDB connection card: shows its state, saves its fields and runs its two actions. A
 * new key has to pass a request to TMDB before it is stored, while the language is written as
 * given. Saving and removing end by clearing the shared caches; testing changes nothing stored.
 */
#include "application/connection.hpp"

#include "nortavine/runtime/gather.hpp"
#include "nortavine/text/unicode.hpp"

#include <utility>

namespace nortavine::tmdb {

namespace {

// Asks TMDB for its configuration with the given settings; only success counts.
Task<std::expected<Configuration, RequestFailure>> check_key(State state, TmdbSettings settings) {
    std::string path = "/configuration";
    co_return co_await tmdb_get<Configuration>(state->api_base(), std::move(settings), std::move(path));
}

} // namespace

Task<ServiceResult<ConnectionCard>> tmdb_connection_card(State state, IdentityState identity) {
    std::string setting = "language";
    auto [settings, language] =
        co_await gather_all(load_tmdb_settings(state, identity), read_config_value(state, std::move(setting)));
    // Connected means that settings could be loaded. No request is sent to show the card, so a key
    // TMDB has since revoked still shows as connected until it is tested.
    const bool connected = settings.has_value();
    ConnectionCard card;
    card.title = "TMDB";
    card.description = std::string(kCardHelp);
    card.status = connected ? "Connected" : "Not connected";
    // The value is left empty even when a key is stored, so the key itself is never sent back to
    // the card; only the placeholder tells that one exists.
    card.fields.push_back(CardField{"key", "API key or token", "",
                                    connected ? "Saved (enter a new one to replace)" : "Paste your TMDB key", true});
    card.fields.push_back(CardField{"language", "Language (optional)", language.value_or(""), "en-US", false});
    if (connected) {
        card.actions.push_back(CardAction{"test", "Test key", false});
        card.actions.push_back(CardAction{"remove", "Remove key", false});
    }
    card.connected = connected;
    co_return card;
}

Task<ServiceResult<std::string>> save_tmdb_connection(State state, IdentityState identity,
                                                      std::vector<std::pair<std::string, std::string>> values) {
    std::string confirmation = "Saved.";
    for (auto& [field, raw] : values) {
        std::string value(trim_unicode_white_space(raw));
        if (field == "key") {
            // The card shows this field empty, so an untouched form sends no key. Skipping it
            // keeps the stored key when only the language changes.
            if (value.empty()) continue;
            // The candidate is checked alone: without the stored language.
            TmdbSettings candidate{value, ""};
            auto checked = co_await check_key(state, std::move(candidate));
            if (!checked) {
                // Only status 401 blames the key. Other failures, such as a lost connection, keep
                // their own error, and in both cases the previously stored key stays in place.
                if (checked.error().status == 401) co_return std::unexpected(make_request_error("TMDB rejected that key."));
                co_return std::unexpected(std::move(checked.error().error));
            }
            auto stored = co_await store_tmdb_key(state, identity, std::move(value));
            if (!stored) co_return std::unexpected(key_failure_for_user(stored.error()));
            confirmation = "TMDB connected.";
        } else if (field == "language") {
            std::string key = "language";
            auto written = co_await write_config_value(state, std::move(key), std::move(value));
            if (!written) co_return std::unexpected(storage_error_for_user(std::move(written.error())));
        }
    }
    // Cached title details are keyed by identity and title, not by language, so without this they
    // would outlive a change of language.
    state->clear_caches();
    co_return confirmation;
}

Task<ServiceResult<std::string>> tmdb_connection_action(State state, IdentityState identity, std::string action) {
    if (action == "test") {
        auto settings = co_await load_tmdb_settings(state, identity);
        if (!settings) co_return std::unexpected(make_request_error("No TMDB key saved."));
        auto checked = co_await check_key(state, std::move(*settings));
        if (!checked) co_return std::unexpected(std::move(checked.error().error));
        co_return std::string("TMDB key works.");
    }
    if (action == "remove") {
        auto removed = co_await remove_tmdb_key(state, identity);
        if (!removed) co_return std::unexpected(std::move(removed.error()));
        state->clear_caches();
        co_return std::string("TMDB key removed.");
    }
    co_return std::unexpected(make_request_error("Unknown action."));
}

} // namespace nortavine::tmdb
