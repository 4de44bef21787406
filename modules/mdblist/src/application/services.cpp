/*
 * Answers the MDBList operations as coroutines: most load the stored key on the blocking pool,
 * build an address, fetch JSON and hand the reply to the readers. Without a key these reads end as
 * an empty outcome, while a failed request becomes a failed one. Public collections need no key
 * and are paged out of the shared ListCache, which is filled on a miss. Changing the key runs in a
 * fixed order: check the input, ask for permission, try a new key with MDBList, then touch the
 * store.
 */
#include "application/services.hpp"

#include "application/readers.hpp"
#include "nortavine/host/sign_in.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <expected>

namespace nortavine::mdblist {

namespace {

using json = nlohmann::json;

constexpr std::string_view kRemoveAction = "remove";

Task<std::expected<json, NetworkError>> mdblist_get(std::string address) {
    co_return co_await fetch_json<json>(std::move(address));
}

// Accepts plain 0 to 9 without regard to locale. The empty text is refused explicitly because
// all_of is true for an empty range; "12" passes, "-1" and "1/2" do not.
bool is_ascii_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A credential call that did not succeed: the store failed, or the blocking task did not run.
ServiceError key_store_unavailable() {
    return make_service_error(ServiceErrorKind::Failed, std::string(credential_store_unavailable_text));
}

ServiceError key_task_failed(const std::string& reason) {
    return make_service_error(ServiceErrorKind::Failed, "credential task failed: " + reason);
}

// Writes (a value) or deletes (none) the key's entry on the blocking pool.
Task<ServiceResult<void>> change_mdblist_key(State state, std::optional<std::string> key) {
    // Captures by reference: state and key live in this coroutine's frame, which has to outlast
    // the work, so the work is awaited here and not handed on.
    auto work = [&state, &key]() -> ServiceResult<void> {
        CredentialStore* store = state->credentials.get();
        if (store == nullptr) return std::unexpected(key_store_unavailable());
        // The optional chooses the operation, so an empty optional deletes while an optional
        // holding an empty string would write one. Callers must reject blank keys beforehand.
        auto done = key ? store->write(kKeyEntry, *key) : store->remove(kKeyEntry);
        if (!done) return std::unexpected(credential_error_for_user(done.error()));
        return {};
    };
    auto changed = co_await state->runtime.run_blocking(std::move(work));
    // Two layers of failure: the outer one says the task did not run, the inner one is the store's
    // own answer and is passed on as it stands.
    if (!changed) co_return std::unexpected(key_task_failed(changed.error()));
    co_return std::move(*changed);
}

// The key serves every account of the installation: it may be changed while nobody is signed
// in, by the master account, or by anybody while the settings are unlocked.
Task<bool> may_change_mdblist_key(State state, IdentityState identity) {
    // Answered without asking the accounts service.
    if (identity.is_anonymous()) co_return true;
    // A copy, because the call below consumes its reader, and the one in the state is shared by
    // later requests.
    CapabilityReader reader = *state->capabilities;
    co_return co_await may_change_shared_settings(std::move(reader), std::move(identity));
}

} // namespace

ListCache::ListCache(Clock clock) : clock_(std::move(clock)) {
    // An empty std::function throws when called, so a missing clock is replaced here once and the
    // other methods can call it unchecked.
    if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

std::optional<std::vector<MediaRef>> ListCache::fresh(const std::string& key) const {
    // Read before taking the lock, so that a clock supplied by the caller does not run under the
    // mutex.
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    const auto found = lists_.find(key);
    if (found == lists_.end()) return std::nullopt;
    // The cast drops fractions of a second: an age of 299.9 s counts as 299 and is still fresh,
    // 300 s is stale.
    if (std::chrono::duration_cast<std::chrono::seconds>(now - found->second.fetched_at) > kListFreshness)
        return std::nullopt;
    // Copies while the lock is held, so the caller may move titles out of its result without
    // harming the entry.
    return found->second.titles;
}

// Stamps the entry with the time of storing, after the fetch has finished. When two callers miss
// at once, both fetch and the later one replaces titles and time together.
void ListCache::keep(const std::string& key, std::vector<MediaRef> titles) {
    const auto now = clock_();
    std::lock_guard lock(mutex_);
    lists_.insert_or_assign(key, CachedList{now, std::move(titles)});
}

Task<std::optional<std::string>> load_mdblist_key(State state) {
    auto read = [&state]() -> std::optional<std::string> {
        CredentialStore* store = state->credentials.get();
        if (store == nullptr) return std::nullopt;
        auto value = store->read(kKeyEntry);
        // The first test covers a store that failed, the second an entry that is absent; both read
        // as no key.
        if (!value || !*value) return std::nullopt;
        return std::move(**value);
    };
    auto key = co_await state->runtime.run_blocking(std::move(read));
    if (!key) co_return std::nullopt;
    co_return std::move(*key);
}

Task<ServiceOutcome<std::vector<CatalogInfo>>> mdblist_lists(State state) {
    using Outcome = ServiceOutcome<std::vector<CatalogInfo>>;
    const auto key = co_await load_mdblist_key(state);
    if (!key) co_return Outcome::empty();
    // The key is encoded because a raw '&' would end the parameter and '+' may be read as a space:
    // "s3cr&t+key" is sent as "s3cr%26t%2Bkey".
    std::string address = state->endpoints.api + "/lists/user?apikey=" + percent_encode_query_value(*key);
    auto reply = co_await mdblist_get(std::move(address));
    if (!reply) co_return Outcome(service_error_from_network(std::move(reply.error())));
    std::vector<CatalogInfo> catalogs = mdblist_user_catalogs(*reply);
    if (catalogs.empty()) co_return Outcome::empty();
    co_return Outcome(std::move(catalogs));
}

Task<ServiceOutcome<CatalogPage>> mdblist_list_items(State state, std::string catalog_id, std::uint32_t skip) {
    using Outcome = ServiceOutcome<CatalogPage>;
    const auto key = co_await load_mdblist_key(state);
    if (!key) co_return Outcome::empty();
    // The id goes into the path unencoded, so this check keeps '/', '?' and '&' out of the
    // address. It comes after the key test: without a key even a malformed id gives an empty
    // outcome.
    if (!is_ascii_digits(catalog_id)) co_return Outcome(make_request_error("Unknown MDBList list."));
    std::string address = state->endpoints.api + "/lists/" + catalog_id + "/items?apikey=" +
                          percent_encode_query_value(*key) + "&limit=" + std::to_string(kPageSize) +
                          "&offset=" + std::to_string(skip);
    auto reply = co_await mdblist_get(std::move(address));
    if (!reply) co_return Outcome(service_error_from_network(std::move(reply.error())));
    std::vector<MediaRef> titles = mdblist_items_page(*reply, state->endpoints.posters);
    if (titles.empty()) co_return Outcome::empty();
    // The total is not known here, so a full page is taken to mean there is more. 50 titles give
    // true and 49 give false; a list ending on a full page costs one further request. Read before
    // titles is moved away.
    const bool more = titles.size() >= kPageSize;
    co_return Outcome(CatalogPage{std::move(titles), more});
}

Task<ServiceOutcome<CatalogPage>> resolve_mdblist_collection(State state, CollectionSource source, std::uint32_t skip) {
    using Outcome = ServiceOutcome<CatalogPage>;
    const auto list = mdblist_list_key(source);
    if (!list) co_return Outcome::empty();

    // Two callers asking for different pages of one list share a single export while it is fresh.
    std::optional<std::vector<MediaRef>> titles = state->cache->fresh(*list);
    if (!titles) {
        std::string address = state->endpoints.website + "/lists/" + *list + "/json";
        auto reply = co_await mdblist_get(std::move(address));
        if (!reply) co_return Outcome(service_error_from_network(std::move(reply.error())));
        titles = mdblist_export_titles(*reply, state->endpoints.posters);
        // Stores a copy, since the page below moves titles out of the local one. An empty export
        // is kept too and is not fetched again while fresh; a failed fetch returned earlier, so
        // the next call tries again.
        state->cache->keep(*list, *titles);
    }

    // Keeps begin() + skip inside the list, and also covers an empty list, where 0 >= 0.
    if (skip >= titles->size()) co_return Outcome::empty();
    // Skip is widened before the addition. With 120 titles, skip 50 ends at min(120, 100) = 100
    // and more follow; skip 100 ends at min(120, 150) = 120, which gives 20 items and no more.
    const std::size_t end = std::min<std::size_t>(titles->size(), std::size_t{skip} + kPageSize);
    CatalogPage page;
    // Moving elements out leaves the vector's size unchanged, so the comparison on the next line
    // still holds.
    page.items.assign(std::make_move_iterator(titles->begin() + skip), std::make_move_iterator(titles->begin() + end));
    page.has_more = end < titles->size();
    co_return Outcome(std::move(page));
}

Task<ServiceOutcome<std::vector<TitleRating>>> mdblist_ratings(State state, MediaId title) {
    using Outcome = ServiceOutcome<std::vector<TitleRating>>;
    // The value is validated again because MediaId can be filled in directly and the text goes
    // unencoded into the query. Other kinds of id leave here before the credential store is read.
    if (title.kind != MediaIdKind::Imdb || !make_media_id(MediaIdKind::Imdb, title.value)) co_return Outcome::empty();
    const auto key = co_await load_mdblist_key(state);
    if (!key) co_return Outcome::empty();
    std::string address =
        state->endpoints.website + "/api/?apikey=" + percent_encode_query_value(*key) + "&i=" + title.value;
    auto reply = co_await mdblist_get(std::move(address));
    if (!reply) co_return Outcome(service_error_from_network(std::move(reply.error())));
    std::vector<TitleRating> entries = mdblist_rating_entries(*reply);
    if (entries.empty()) co_return Outcome::empty();
    co_return Outcome(std::move(entries));
}

Task<ServiceResult<ConnectionCard>> mdblist_card(State state) {
    // Reduces the key to its presence, so nothing below can put it on the card. A store that fails
    // also shows as not connected.
    const bool has_key = (co_await load_mdblist_key(state)).has_value();
    ConnectionCard card;
    card.title = "MDBList";
    card.description = "Shows your MDBList lists as rows. Find your API key at " + std::string(kWebsiteHostName) +
                       " under Preferences. It is kept in your system's credential store.";
    card.status = has_key ? "Connected" : "Not connected";
    // The third member stays empty even when a key is stored; the placeholder text alone tells the
    // two cases apart.
    card.fields.push_back(CardField{"key", "API key", "",
                                    has_key ? "Saved (enter a new one to replace)" : "Paste your MDBList key", true});
    if (has_key) card.actions.push_back(CardAction{std::string(kRemoveAction), "Remove key", false});
    card.connected = has_key;
    co_return card;
}

Task<ServiceResult<std::string>> check_mdblist_key(State state, IdentityState identity,
                                                   std::vector<std::pair<std::string, std::string>> fields) {
    // Takes the first field named "key"; other names and later duplicates are ignored.
    const auto typed = std::find_if(fields.begin(), fields.end(), [](const auto& field) { return field.first == "key"; });
    if (typed == fields.end()) co_return std::string("Nothing to save.");
    // Trimmed before the check, so the text MDBList accepted is exactly the text that is stored.
    std::string key(trim_unicode_white_space(typed->second));
    if (key.empty()) co_return std::string("Nothing to save.");

    // A refused caller changes nothing and sends nothing.
    const bool allowed = co_await may_change_mdblist_key(state, std::move(identity));
    if (!allowed) co_return std::unexpected(make_request_error(std::string(kSharedSettingsRefused)));

    std::string address = state->endpoints.api + "/user?apikey=" + percent_encode_query_value(key);
    auto checked = co_await mdblist_get(std::move(address));
    if (!checked) {
        // Read before the error is moved below. 401 and 403 blame the key; any other failure, such
        // as a 500, is reported as a network error. Either way the stored key is still the old
        // one.
        const auto status = checked.error().status_code();
        if (status == 401 || status == 403) co_return std::unexpected(make_request_error("MDBList rejected that key."));
        co_return std::unexpected(service_error_from_network(std::move(checked.error())));
    }

    std::optional<std::string> stored = std::move(key);
    auto written = co_await change_mdblist_key(state, std::move(stored));
    if (!written) co_return std::unexpected(std::move(written.error()));
    co_return std::string("MDBList connected.");
}

Task<ServiceResult<std::string>> remove_mdblist_key(State state, IdentityState identity, std::string action) {
    // An exact comparison, made before the permission question, so "Remove" is an unknown action
    // for every caller.
    if (action != kRemoveAction) co_return std::unexpected(make_request_error("Unknown action."));
    const bool allowed = co_await may_change_mdblist_key(state, std::move(identity));
    if (!allowed) co_return std::unexpected(make_request_error(std::string(kSharedSettingsRefused)));
    // An empty optional tells change_mdblist_key to delete the entry.
    std::optional<std::string> none;
    auto removed = co_await change_mdblist_key(state, std::move(none));
    if (!removed) co_return std::unexpected(std::move(removed.error()));
    co_return std::string("MDBList key removed.");
}

} // namespace nortavine::mdblist
