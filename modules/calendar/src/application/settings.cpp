/*
 * Loads, shows, saves and clears two settings that live apart: a list of followed names in the
 * preferences service and a key in the credential store. Credential calls run on the runtime's
 * blocking pool as lambdas that refer to locals of the waiting coroutine, so those locals must
 * outlive the task. The loads turn every failure into an empty value, while saving and removal
 * report failures as request errors. Saving stores the list before the key, so a failed key write
 * leaves the new list in place.
 */
#include "application/settings.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <expected>

namespace nortavine::calendar {

namespace {

constexpr std::string_view kEntryPrefix = "calendar:thesportsdb";
constexpr std::string_view kDescription =
    "Games of the teams and leagues you follow appear in the Calendar's Sports view. NHL and NFL schedules come "
    "from public league data. Other teams (like OHL clubs) come from TheSportsDB: without a key you see their next "
    "game; with your own TheSportsDB key, the whole season. The key is kept in your system's credential store.";

// A credential call that did not succeed: the store failed (its text is neither shown nor
// logged), or the blocking task did not run (`reason` says why).
struct KeyFailure {
    bool task_failed = false;
    std::string reason;
};

ServiceError key_failure_for_user(const KeyFailure& failure) {
    if (failure.task_failed) return make_request_error("credential task failed: " + failure.reason);
    return make_request_error(std::string(credential_store_unavailable_text));
}

// Runs one credential-store call on the blocking pool.
template <class Work>
Task<std::expected<void, KeyFailure>> change_key(State state, Work work) {
    // The result has two layers: the outer one says whether the task ran, the inner bool whether
    // the store accepted the change. The outer layer is tested first because the bool exists only
    // when the task ran.
    auto done = co_await state->runtime.run_blocking(std::move(work));
    if (!done) co_return std::unexpected(KeyFailure{true, std::move(done.error())});
    if (!*done) co_return std::unexpected(KeyFailure{false, {}});
    co_return std::expected<void, KeyFailure>{};
}

} // namespace

// Loading, saving and removal all take the name from here. A name built differently in one of them
// would miss the key the others use.
std::string sportsdb_entry_name(const IdentityState& identity) {
    if (auto account = identity.account_id()) return std::string(kEntryPrefix) + ":" + fmt_account_id(*account);
    return std::string(kEntryPrefix);
}

// Splits on commas and semicolons: " NHL;, Soo Greyhounds," gives the pieces " NHL", "", " Soo
// Greyhounds" and "", which join as "NHL, Soo Greyhounds". Order and duplicates are kept, and text
// that is already normalised comes back unchanged.
std::string normalise_followed_text(std::string_view text) {
    std::string joined;
    std::size_t from = 0;
    // The bound is inclusive because a trailing separator leaves from equal to the size. substr
    // then yields a valid empty piece, and the npos test ends the loop.
    while (from <= text.size()) {
        const auto cut = text.find_first_of(",;", from);
        const std::string_view piece =
            trim_unicode_white_space(text.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from));
        if (!piece.empty()) {
            if (!joined.empty()) joined += ", ";
            joined += piece;
        }
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    return joined;
}

Task<std::string> load_followed_sports(State state, IdentityState identity) {
    auto preferences = require_service(*state->capabilities, capability_preferences());
    if (!preferences) co_return std::string();
    std::shared_ptr<PreferencesService> service = std::move(*preferences);
    std::string key(kFollowedPreference);
    auto value = co_await service->get_preference(std::move(identity), std::move(key));
    // A service that is not ready and a preference that was never set both give an empty string,
    // so callers cannot tell them apart.
    if (!value.is_ready() || !value.value()) co_return std::string();
    co_return std::move(*value.value());
}

Task<std::optional<std::string>> load_sportsdb_key(State state, IdentityState identity) {
    const std::string entry = sportsdb_entry_name(identity);
    // Captures by reference: state and entry live in this coroutine's frame, which has to stay
    // alive until the blocking task is done.
    auto read = [&state, &entry]() -> std::optional<std::string> {
        CredentialStore* store = state->credentials.get();
        if (store == nullptr) return std::nullopt;
        auto value = store->read(entry);
        // A failed read, a missing entry and an empty string all become nullopt, so a key that has
        // a value is never empty.
        if (!value || !*value || (*value)->empty()) return std::nullopt;
        return std::move(**value);
    };
    auto key = co_await state->runtime.run_blocking(std::move(read));
    if (!key) co_return std::nullopt;
    co_return std::move(*key);
}

Task<ServiceResult<ConnectionCard>> calendar_card(State state, IdentityState identity) {
    // The two settings live in different stores and are read at once.
    auto [followed, key] = co_await gather_all(load_followed_sports(state, identity), load_sportsdb_key(state, identity));
    const bool has_key = key.has_value();

    ConnectionCard card;
    card.title = "Calendar: sports";
    card.description = std::string(kDescription);
    if (followed.empty()) card.status = "Not following any sports yet.";
    else card.status = "Following " + followed + (has_key ? ". Full seasons from TheSportsDB." : ".");
    card.fields.push_back(CardField{"follow", "Teams and leagues to follow", followed, "e.g. NHL, NFL, Soo Greyhounds", false});
    // The value is left empty even when a key is stored, so the form does not carry the key. The
    // placeholder alone shows that one exists.
    card.fields.push_back(CardField{"key", "TheSportsDB API key (optional)", "",
                                    has_key ? "Saved \u2014 type a new key to replace it" : "For full seasons of other teams",
                                    true});
    if (has_key) card.actions.push_back(CardAction{std::string(kForgetKeyAction), "Remove TheSportsDB key", false});
    // Depends on the followed list alone: a stored key with an empty list still shows the card as
    // not connected.
    card.connected = !followed.empty();
    co_return card;
}

// A field missing from the form leaves its setting untouched. The two fields differ when blank: a
// blank "follow" stores an empty list, while a blank "key" keeps the stored key.
Task<ServiceResult<std::string>> save_calendar_settings(State state, IdentityState identity,
                                                        std::vector<std::pair<std::string, std::string>> fields) {
    // Returns a pointer into fields, valid while the vector is unchanged. If a name occurs twice,
    // the first one wins.
    const auto field = [&fields](std::string_view id) -> const std::string* {
        for (const auto& [name, value] : fields)
            if (name == id) return &value;
        return nullptr;
    };

    if (const std::string* follow = field("follow")) {
        auto preferences = require_service(*state->capabilities, capability_preferences());
        if (!preferences) co_return std::unexpected(make_request_error("Settings storage isn't available."));
        std::shared_ptr<PreferencesService> service = std::move(*preferences);
        std::string key(kFollowedPreference);
        std::string value = normalise_followed_text(*follow);
        // identity is copied here, not moved, because the key step below still needs it for the
        // entry name.
        auto stored = co_await service->set_preference(identity, std::move(key), std::move(value));
        if (!stored) co_return std::unexpected(std::move(stored.error()));
    }

    if (const std::string* typed = field("key")) {
        const std::string key(trim_unicode_white_space(*typed));
        // The card sends the key field out empty, so a form saved without typing a key must not
        // overwrite the stored one. Removal goes through the separate action.
        if (!key.empty()) {
            const std::string entry = sportsdb_entry_name(identity);
            auto write = [&state, &entry, &key]() -> bool {
                CredentialStore* store = state->credentials.get();
                // A missing store counts as a failed write, so the user gets the store-unavailable
                // text instead of a success message.
                return store != nullptr && store->write(entry, key).has_value();
            };
            auto written = co_await change_key(state, std::move(write));
            if (!written) co_return std::unexpected(key_failure_for_user(written.error()));
        }
    }
    co_return std::string("Sports saved.");
}

Task<ServiceResult<std::string>> remove_sportsdb_key(State state, IdentityState identity, std::string action) {
    // Tested before any store access, so an unknown action id cannot erase the key.
    if (action != kForgetKeyAction) co_return std::unexpected(make_request_error("Unknown action."));
    const std::string entry = sportsdb_entry_name(identity);
    auto erase = [&state, &entry]() -> bool {
        CredentialStore* store = state->credentials.get();
        return store != nullptr && store->remove(entry).has_value();
    };
    auto removed = co_await change_key(state, std::move(erase));
    if (!removed) co_return std::unexpected(key_failure_for_user(removed.error()));
    co_return std::string("TheSportsDB key removed.");
}

} // namespace nortavine::calendar
