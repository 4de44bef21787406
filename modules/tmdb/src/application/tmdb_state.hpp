// The state all seven TMDB services share: where TMDB and the module's database are, the
// credential store holding the key, and four small in-memory caches (settings per account,
// title details, genre lists, keyword ids), each behind its own lock, held only for one
// lookup, insert or clear.
//
// Every insert carries the cache generation its work started under: once the key or the
// language has changed (clear_caches raises the generation), an answer fetched before the
// change is handed to its caller but never cached.
#pragma once

#include "adapters/tmdb_client.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/storage/module_store.hpp"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::tmdb {

// The shared key: saved while nobody is signed in, used by every account without its own.
inline constexpr std::string_view kSharedKeyEntry = "tmdb-api-key";
// "tmdb-api-key:<account id>" for a signed-in caller (any profile), else the shared entry.
std::string tmdb_key_entry_name(const IdentityState& identity);

// A failed credential-store call: the store's own text, or a blocking task that did not run.
struct KeyFailure {
    bool task_failed = false;
    std::string text;
};
// "The system credential store isn't available.", or "credential task failed: " + reason;
// not transient, kind Failed. The store's own text is neither shown nor logged.
ServiceError key_failure_for_user(const KeyFailure& failure);

inline constexpr std::size_t kDetailsCacheLimit = 300; // more entries than this: emptied whole
inline constexpr std::size_t kKeywordCacheLimit = 1000;

class TmdbState {
public:
    TmdbState(Endpoints endpoints, ModuleStore store, std::shared_ptr<CredentialStore> credentials,
              std::shared_ptr<CapabilityReader> capabilities);

    const Endpoints& endpoints() const { return endpoints_; }
    const std::string& api_base() const { return endpoints_.api_base; }
    const std::string& image_base() const { return endpoints_.image_base; }
    const ModuleStore& store() const { return store_; }
    const RuntimeHandle& runtime() const { return store_.runtime(); }
    const std::shared_ptr<CredentialStore>& credentials() const { return credentials_; }
    const CapabilityReader& capabilities() const { return *capabilities_; }

    std::uint64_t generation() const { return generation_.load(); }
    // Raises the generation, then empties every cache.
    void clear_caches();

    // Outer empty: not cached; inner empty: cached as "no key".
    std::optional<std::optional<TmdbSettings>> cached_settings(const std::optional<AccountId>& account) const;
    void remember_settings(const std::optional<AccountId>& account, std::optional<TmdbSettings> settings,
                           std::uint64_t generation);

    std::optional<TitleExtras> cached_details(const std::string& key) const;
    void remember_details(std::string key, TitleExtras extras, std::uint64_t generation);

    std::optional<std::vector<Genre>> cached_genres(const std::string& media_type) const;
    void remember_genres(std::string media_type, std::vector<Genre> genres, std::uint64_t generation);

    std::optional<std::optional<std::uint64_t>> cached_keyword(const std::string& query) const;
    void remember_keyword(std::string query, std::optional<std::uint64_t> id, std::uint64_t generation);

private:
    Endpoints endpoints_;
    ModuleStore store_;
    std::shared_ptr<CredentialStore> credentials_;
    std::shared_ptr<CapabilityReader> capabilities_;
    std::atomic<std::uint64_t> generation_{0};

    mutable std::mutex settings_mutex_;
    std::map<std::optional<AccountId>, std::optional<TmdbSettings>> settings_;
    mutable std::mutex details_mutex_;
    std::unordered_map<std::string, TitleExtras> details_;
    mutable std::mutex genres_mutex_;
    std::map<std::string, std::vector<Genre>, std::less<>> genres_;
    mutable std::mutex keywords_mutex_;
    std::unordered_map<std::string, std::optional<std::uint64_t>> keywords_;
};

using State = std::shared_ptr<TmdbState>;

// The migrations of the module's app-wide database.
std::span<const std::string_view> tmdb_migrations();

// The caller's key and the stored language; none when no key is stored for the caller or the
// store cannot be read. Answers are cached per account until the next clear_caches.
Task<std::optional<TmdbSettings>> load_tmdb_settings(State state, IdentityState identity);

// The stored value of a setting; none when absent or unreadable.
Task<std::optional<std::string>> read_config_value(State state, std::string key);
Task<std::expected<void, StorageError>> write_config_value(State state, std::string key, std::string value);

// The caller's own key, else the shared one.
Task<std::expected<std::optional<std::string>, KeyFailure>> read_tmdb_key(State state, IdentityState identity);
// Writes the caller's own entry (the shared one only when nobody is signed in).
Task<std::expected<void, KeyFailure>> store_tmdb_key(State state, IdentityState identity, std::string key);
// Removes the caller's own key when it has one. Otherwise the shared key goes, but only for
// nobody signed in or the master account in its own scope; anyone else is refused.
Task<ServiceResult<void>> remove_tmdb_key(State state, IdentityState identity);

// The genre list of "movie" or "tv", cached once fetched; empty (and not cached) when the
// fetch fails.
Task<std::vector<Genre>> tmdb_genre_list(State state, TmdbSettings settings, std::string media_type);

} // namespace nortavine::tmdb
