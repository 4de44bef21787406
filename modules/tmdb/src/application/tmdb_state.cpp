/*
 * Keeps the module's shared caches and reads, writes and removes the TMDB key and the stored
 * settings. A lookup takes the cache generation first, tries the cache, and on a miss asks the
 * credential store, the config table or TMDB before offering the answer back under that
 * generation. Credential store calls run as blocking jobs, so their results carry two layers of
 * failure: the job's and the store's. Writing or removing a key or a setting here leaves the
 * caches as they are; clear_caches has to follow before load_tmdb_settings sees the change.
 */
#include "application/tmdb_state.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>

namespace nortavine::tmdb {

namespace {

// The table name and its two columns are what read_config_value and write_config_value rely on
// through the name "config"; the primary key allows one value per setting.
constexpr std::string_view kMigrations[] = {
    "-- App-wide TMDB settings. The API key itself lives in the OS credential store.\n"
    "CREATE TABLE config (\n"
    "    key TEXT PRIMARY KEY,\n"
    "    value TEXT NOT NULL\n"
    ");\n",
};

constexpr std::string_view kSharedKeyRefused = "Only the master account can remove the shared TMDB key.";

// The flag set by these three helpers picks the wording in key_failure_for_user: true keeps the
// reason, false replaces the text with the general message about the store.
KeyFailure store_failure(const CredentialError& error) { return KeyFailure{false, error.message}; }
KeyFailure task_failure(std::string reason) { return KeyFailure{true, std::move(reason)}; }
KeyFailure no_store() { return KeyFailure{false, "no credential store"}; }

} // namespace

// The result equals kSharedKeyEntry exactly when the identity has no account id. The key functions
// below compare against that constant to learn whether the caller's own entry is the shared one.
std::string tmdb_key_entry_name(const IdentityState& identity) {
    if (auto account = identity.account_id()) return std::string(kSharedKeyEntry) + ":" + fmt_account_id(*account);
    return std::string(kSharedKeyEntry);
}

ServiceError key_failure_for_user(const KeyFailure& failure) {
    if (failure.task_failed)
        return make_service_error(ServiceErrorKind::Failed, "credential task failed: " + failure.text);
    return make_service_error(ServiceErrorKind::Failed, std::string(credential_store_unavailable_text));
}

// ---------------------------------------------------------------- state and caches

TmdbState::TmdbState(Endpoints endpoints, ModuleStore store, std::shared_ptr<CredentialStore> credentials,
                     std::shared_ptr<CapabilityReader> capabilities)
    : endpoints_(std::move(endpoints)),
      store_(std::move(store)),
      credentials_(std::move(credentials)),
      capabilities_(std::move(capabilities)) {}

void TmdbState::clear_caches() {
    // The generation must rise before the first cache is emptied. An insert that passed its check
    // before the rise still holds its lock or has finished, so the clearing below removes it; an
    // insert that checks later sees the new number and gives up. Clearing first would let an old
    // answer slip in between the two steps.
    generation_.fetch_add(1);
    {
        // The locks are taken one after another and not nested, so the caches empty in turn: a
        // reader may still hit the keyword cache while the settings are already gone.
        std::lock_guard lock(settings_mutex_);
        settings_.clear();
    }
    {
        std::lock_guard lock(details_mutex_);
        details_.clear();
    }
    {
        std::lock_guard lock(genres_mutex_);
        genres_.clear();
    }
    std::lock_guard lock(keywords_mutex_);
    keywords_.clear();
}

std::optional<std::optional<TmdbSettings>> TmdbState::cached_settings(const std::optional<AccountId>& account) const {
    std::lock_guard lock(settings_mutex_);
    auto found = settings_.find(account);
    if (found == settings_.end()) return std::nullopt;
    // The inner optional is copied as it is, so an account remembered without a key gives a filled
    // outer optional around an empty one, which load_tmdb_settings treats as a hit.
    return found->second;
}

void TmdbState::remember_settings(const std::optional<AccountId>& account, std::optional<TmdbSettings> settings,
                                  std::uint64_t generation) {
    std::lock_guard lock(settings_mutex_);
    // The comparison happens under the same lock as the insert; made before locking, it could pass
    // just ahead of a clear_caches that then finishes before the insert. Example: work begun at
    // generation 4 is dropped here once the counter reads 5.
    if (generation_.load() != generation) return;
    settings_.insert_or_assign(account, std::move(settings));
}

std::optional<TitleExtras> TmdbState::cached_details(const std::string& key) const {
    std::lock_guard lock(details_mutex_);
    auto found = details_.find(key);
    if (found == details_.end()) return std::nullopt;
    return found->second;
}

void TmdbState::remember_details(std::string key, TitleExtras extras, std::uint64_t generation) {
    std::lock_guard lock(details_mutex_);
    if (generation_.load() != generation) return;
    // The size is tested before the insert, so the map can reach 301 entries: at 300 the test
    // fails and one more goes in, and the next call finds 301, empties the map and leaves just its
    // own entry. Replacing an existing key at that size empties it too.
    if (details_.size() > kDetailsCacheLimit) details_.clear();
    details_.insert_or_assign(std::move(key), std::move(extras));
}

std::optional<std::vector<Genre>> TmdbState::cached_genres(const std::string& media_type) const {
    std::lock_guard lock(genres_mutex_);
    auto found = genres_.find(media_type);
    if (found == genres_.end()) return std::nullopt;
    return found->second;
}

void TmdbState::remember_genres(std::string media_type, std::vector<Genre> genres, std::uint64_t generation) {
    std::lock_guard lock(genres_mutex_);
    if (generation_.load() != generation) return;
    genres_.insert_or_assign(std::move(media_type), std::move(genres));
}

std::optional<std::optional<std::uint64_t>> TmdbState::cached_keyword(const std::string& query) const {
    std::lock_guard lock(keywords_mutex_);
    auto found = keywords_.find(query);
    if (found == keywords_.end()) return std::nullopt;
    // An empty id that was remembered comes back as a hit, so a caller must test the outer
    // optional to tell it from a query not yet cached.
    return found->second;
}

void TmdbState::remember_keyword(std::string query, std::optional<std::uint64_t> id, std::uint64_t generation) {
    std::lock_guard lock(keywords_mutex_);
    if (generation_.load() != generation) return;
    // Here the limit itself triggers the emptying: at 999 entries the insert makes 1000, and the
    // next call clears them and leaves one.
    if (keywords_.size() >= kKeywordCacheLimit) keywords_.clear();
    keywords_.insert_or_assign(std::move(query), id);
}

// ---------------------------------------------------------------- settings

Task<std::optional<std::string>> read_config_value(State state, std::string key) {
    // The lambda refers to key in this coroutine's frame, which stays alive because the result is
    // awaited below; work that outlived the await would be left with a dangling reference.
    auto work = [&key](Database& db) -> std::expected<std::optional<std::string>, StorageError> {
        return read_key_value(db, "config", key);
    };
    auto value = co_await state->store().global(std::move(work));
    if (!value) co_return std::nullopt;
    co_return std::move(*value);
}

// Unlike the read above, a storage error reaches the caller here, so a setting that was not saved
// can be reported.
Task<std::expected<void, StorageError>> write_config_value(State state, std::string key, std::string value) {
    auto work = [&key, &value](Database& db) -> std::expected<void, StorageError> {
        return write_key_value(db, "config", key, value);
    };
    co_return co_await state->store().global(std::move(work));
}

Task<std::expected<std::optional<std::string>, KeyFailure>> read_tmdb_key(State state, IdentityState identity) {
    using Read = std::expected<std::optional<std::string>, KeyFailure>;
    const std::string own = tmdb_key_entry_name(identity);
    // The job borrows state and own from the suspended coroutine. The state's shared pointer also
    // keeps the credential store alive while the raw pointer is in use.
    auto work = [&state, &own]() -> Read {
        CredentialStore* store = state->credentials().get();
        if (store == nullptr) return std::unexpected(no_store());
        auto key = store->read(own);
        if (!key) return std::unexpected(store_failure(key.error()));
        // Stops when a key was found, or when the entry just read was already the shared one and a
        // second read would only repeat it. An account without its own key goes on to the shared
        // entry; a failed read of its own entry was returned above and does not fall back.
        if (*key || own == kSharedKeyEntry) return std::move(*key);
        auto shared = store->read(kSharedKeyEntry);
        if (!shared) return std::unexpected(store_failure(shared.error()));
        return std::move(*shared);
    };
    auto read = co_await state->runtime().run_blocking(std::move(work));
    // The outer result tells whether the blocking job ran; the inner one, returned below, holds
    // the store's answer.
    if (!read) co_return std::unexpected(task_failure(std::move(read.error())));
    co_return std::move(*read);
}

// An account's key goes to its own entry and leaves the shared one alone; from then on
// read_tmdb_key finds it first.
Task<std::expected<void, KeyFailure>> store_tmdb_key(State state, IdentityState identity, std::string key) {
    using Stored = std::expected<void, KeyFailure>;
    const std::string own = tmdb_key_entry_name(identity);
    auto work = [&state, &own, &key]() -> Stored {
        CredentialStore* store = state->credentials().get();
        if (store == nullptr) return std::unexpected(no_store());
        if (auto written = store->write(own, key); !written) return std::unexpected(store_failure(written.error()));
        return {};
    };
    auto stored = co_await state->runtime().run_blocking(std::move(work));
    if (!stored) co_return std::unexpected(task_failure(std::move(stored.error())));
    co_return std::move(*stored);
}

namespace {

// Nobody signed in, or the master account in its own scope (not one of its profiles).
Task<bool> may_change_shared_key(State state, IdentityState identity) {
    if (identity.is_anonymous()) co_return true;
    // Every doubt from here on ends in a refusal: another identity form, no accounts service, a
    // list that is not ready, or an account that is not in the list. The check also comes before
    // account_id() is dereferenced further down.
    if (identity.form() != IdentityState::Form::Account) co_return false;
    auto accounts = require_service(state->capabilities(), capability_accounts());
    if (!accounts) co_return false;
    std::shared_ptr<AccountsService> service = std::move(*accounts);
    auto listed = co_await service->list_accounts();
    if (!listed.is_ready()) co_return false;
    const AccountId account = *identity.account_id();
    for (const auto& summary : listed.value())
        if (summary.id == account) co_return summary.master;
    co_return false;
}

// Which entry a removal is about: the caller's own, the shared one, or none at all.
struct KeyEntries {
    // At most one of the two is true. When own is set the shared entry was not looked at, so a
    // false shared says nothing about it then.
    bool own = false;
    bool shared = false;
};

} // namespace

Task<ServiceResult<void>> remove_tmdb_key(State state, IdentityState identity) {
    using Found = std::expected<KeyEntries, KeyFailure>;
    const std::string own = tmdb_key_entry_name(identity);
    auto look = [&state, &own]() -> Found {
        CredentialStore* store = state->credentials().get();
        if (store == nullptr) return std::unexpected(no_store());
        auto mine = store->read(own);
        if (!mine) return std::unexpected(store_failure(mine.error()));
        // A key under the shared name is reported as shared, not as own, so that a caller without
        // an account still passes through the permission check. An account with its own key gives
        // {true, false}.
        if (*mine) return KeyEntries{own != kSharedKeyEntry, own == kSharedKeyEntry};
        if (own == kSharedKeyEntry) return KeyEntries{};
        auto shared = store->read(kSharedKeyEntry);
        if (!shared) return std::unexpected(store_failure(shared.error()));
        return KeyEntries{false, shared->has_value()};
    };
    auto found = co_await state->runtime().run_blocking(std::move(look));
    if (!found) co_return std::unexpected(key_failure_for_user(task_failure(std::move(found.error()))));
    if (!*found) co_return std::unexpected(key_failure_for_user(found->error()));
    // The first dereference opens the job's result, the second the store's; both were checked
    // above.
    const KeyEntries entries = **found;
    // Nothing stored anywhere: there is nothing to remove.
    if (!entries.own && !entries.shared) co_return ServiceResult<void>{};

    std::string target = own;
    // A caller's own key needs no permission. After its removal, read_tmdb_key falls back to the
    // shared key if there is one.
    if (!entries.own) {
        const bool allowed = co_await may_change_shared_key(state, identity);
        if (!allowed) co_return std::unexpected(make_request_error(std::string(kSharedKeyRefused)));
        target = std::string(kSharedKeyEntry);
    }
    auto erase = [&state, &target]() -> std::expected<void, KeyFailure> {
        CredentialStore* store = state->credentials().get();
        if (store == nullptr) return std::unexpected(no_store());
        if (auto removed = store->remove(target); !removed) return std::unexpected(store_failure(removed.error()));
        return {};
    };
    auto removed = co_await state->runtime().run_blocking(std::move(erase));
    if (!removed) co_return std::unexpected(key_failure_for_user(task_failure(std::move(removed.error()))));
    if (!*removed) co_return std::unexpected(key_failure_for_user(removed->error()));
    co_return ServiceResult<void>{};
}

Task<std::optional<TmdbSettings>> load_tmdb_settings(State state, IdentityState identity) {
    // Taken before the cache lookup and the reads. Taken after them, a key read before a change
    // could be stored under the new generation.
    const std::uint64_t generation = state->generation();
    const std::optional<AccountId> account = identity.account_id();
    if (auto cached = state->cached_settings(account)) co_return std::move(*cached);

    // The key and the language do not depend on each other: both are read at once.
    std::string setting = "language";
    auto [key, language] = co_await gather_all(read_tmdb_key(state, identity), read_config_value(state, std::move(setting)));
    std::optional<TmdbSettings> settings;
    // A store that cannot be read counts as no key.
    if (key && *key) settings = TmdbSettings{std::move(**key), language.value_or(std::string())};
    state->remember_settings(account, settings, generation);
    co_return settings;
}

Task<std::vector<Genre>> tmdb_genre_list(State state, TmdbSettings settings, std::string media_type) {
    const std::uint64_t generation = state->generation();
    if (auto cached = state->cached_genres(media_type)) co_return std::move(*cached);
    std::string path = "/genre/" + media_type + "/list";
    auto answer = co_await tmdb_get<Genres>(state->api_base(), std::move(settings), std::move(path));
    // A failed fetch is not remembered: the next call asks again.
    if (!answer) co_return std::vector<Genre>{};
    // The list is copied into the cache before the original is moved to the caller; the other
    // order would cache a moved-from list.
    state->remember_genres(media_type, answer->genres, generation);
    co_return std::move(answer->genres);
}

// The array has static storage, so the returned span stays valid for the whole run.
std::span<const std::string_view> tmdb_migrations() { return kMigrations; }

} // namespace nortavine::tmdb
