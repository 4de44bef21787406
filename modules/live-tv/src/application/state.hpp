// The state every Live TV service shares: the account databases, the credential store that
// holds the providers, the lineup cache with its builds in flight, and the bookkeeping of guide
// downloads. Each map has its own lock, held for one look-up, insert or removal, never across
// a wait.
#pragma once

#include "adapters/providers.hpp"
#include "adapters/requests.hpp"
#include "adapters/store.hpp"
#include "application/records.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/runtime/once_signal.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::live_tv {

// The clocks the module reads; tests replace them.
struct Clocks {
    std::function<std::int64_t()> unix_now;                           // Unix seconds
    std::function<std::chrono::steady_clock::time_point()> monotonic; // for the cache and throttles
    static Clocks system();
};

struct GuideSource {
    std::optional<std::string> address;
    std::int64_t clock_offset = 0;
};

struct Lineup {
    std::shared_ptr<const std::vector<Channel>> channels;
    std::map<std::uint32_t, GuideSource> guide_sources;
    std::chrono::steady_clock::time_point loaded_at;
};

struct NoProviders {};
using LineupResult = std::variant<std::shared_ptr<const Lineup>, NoProviders, ServiceError>;

// A value that several waiters receive once its one producer has set it.
template <class T>
class SharedResult {
public:
    void set(T value) {
        {
            std::lock_guard lock(mutex_);
            value_.emplace(std::move(value));
        }
        ready_.set();
    }
    // Resumes the caller on its own executor once the value is set.
    Task<T> wait(std::shared_ptr<SharedResult> self) {
        co_await self->ready_.wait();
        std::lock_guard lock(self->mutex_);
        co_return *self->value_;
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
    OnceSignal ready_;
};

class LiveTvState {
public:
    LiveTvState(LiveTvStore store, std::shared_ptr<CapabilityReader> capabilities,
                std::shared_ptr<CredentialStore> credentials, Clocks clocks, TransferBounds bounds = {});

    const LiveTvStore& store() const { return store_; }
    const RuntimeHandle& runtime() const { return store_.module_store().runtime(); }
    const CapabilityReader& capabilities() const { return *capabilities_; }
    const std::shared_ptr<CredentialStore>& credentials() const { return credentials_; }
    std::int64_t unix_now() const { return clocks_.unix_now(); }
    std::chrono::steady_clock::time_point monotonic_now() const { return clocks_.monotonic(); }
    std::filesystem::path database(const AccountId& account) const { return store_.path(account); }
    // The bounds of every playlist, guide and channel-list transfer.
    const TransferBounds& bounds() const { return bounds_; }

    // ---- the lineup cache (one hour) and the builds in flight, one per account
    std::optional<std::shared_ptr<const Lineup>> cached_lineup(const AccountId& account) const;
    // The build to wait for, and, when the caller is the one to run it, the cache generation
    // it starts under.
    std::pair<std::shared_ptr<SharedResult<LineupResult>>, std::optional<std::uint64_t>>
    join_lineup_build(const AccountId& account);
    void finish_lineup_build(const AccountId& account, const std::shared_ptr<SharedResult<LineupResult>>& build,
                             std::uint64_t generation, const LineupResult& result);

    // Forgets the lineup and the provider-guide attempt of the account.
    void clear_account_caches(const AccountId& account);

    // ---- guide downloads
    // Records an attempt unless one was made less than `spacing` ago; true when recorded.
    bool try_provider_guide_attempt(const AccountId& account, std::chrono::seconds spacing);
    bool try_extra_guide_start(const AccountId& account, std::chrono::seconds spacing);
    // One extra-guide run per account at a time; a run whose generation is old stores nothing.
    std::optional<std::uint64_t> begin_extra_guide_run(const AccountId& account);
    void end_extra_guide_run(const AccountId& account);
    std::uint64_t extra_guide_generation(const AccountId& account) const;
    void invalidate_extra_guides(const AccountId& account);

    // ---- which guide keys have programmes in a window, kept until the guide changes
    std::optional<std::shared_ptr<const KeySet>> cached_guide_keys(const AccountId& account, std::int64_t from,
                                                                   std::int64_t to) const;
    void remember_guide_keys(const AccountId& account, std::uint64_t generation, std::int64_t from, std::int64_t to,
                             std::shared_ptr<const KeySet> keys);
    using SportStarts = std::vector<std::pair<std::string, std::int64_t>>;
    std::optional<std::shared_ptr<const SportStarts>> cached_sports(const AccountId& account, std::int64_t from,
                                                                    std::int64_t to) const;
    void remember_sports(const AccountId& account, std::uint64_t generation, std::int64_t from, std::int64_t to,
                         std::shared_ptr<const SportStarts> sports);
    std::uint64_t guide_generation(const AccountId& account) const;
    void guide_changed(const AccountId& account);

    // ---- the account's credential entry: every change is one read-modify-write under the
    // account's lock, on the blocking pool.
    std::mutex& entry_lock(const AccountId& account);

private:
    LiveTvStore store_;
    std::shared_ptr<CapabilityReader> capabilities_;
    std::shared_ptr<CredentialStore> credentials_;
    Clocks clocks_;
    TransferBounds bounds_;

    mutable std::mutex lineup_mutex_;
    std::map<AccountId, std::shared_ptr<const Lineup>> lineups_;
    std::map<AccountId, std::shared_ptr<SharedResult<LineupResult>>> builds_;
    std::map<AccountId, std::uint64_t> lineup_generations_;

    mutable std::mutex provider_attempts_mutex_;
    std::map<AccountId, std::chrono::steady_clock::time_point> provider_attempts_;

    mutable std::mutex extra_mutex_;
    std::map<AccountId, std::chrono::steady_clock::time_point> extra_starts_;
    std::map<AccountId, bool> extra_running_;
    std::map<AccountId, std::uint64_t> extra_generations_;

    struct GuideKeys {
        std::uint64_t generation = 0;
        std::int64_t from = 0, to = 0;
        std::shared_ptr<const KeySet> keys;
    };
    struct Sports {
        std::uint64_t generation = 0;
        std::int64_t from = 0, to = 0;
        std::shared_ptr<const SportStarts> starts;
    };
    mutable std::mutex guide_keys_mutex_;
    std::map<AccountId, GuideKeys> guide_keys_;
    std::map<AccountId, Sports> sports_;
    std::map<AccountId, std::uint64_t> guide_generations_;

    std::mutex entry_locks_mutex_;
    std::map<AccountId, std::unique_ptr<std::mutex>> entry_locks_;
};

using State = std::shared_ptr<LiveTvState>;

// ---- providers in the credential store

// Never fails: a missing entry, an unusable store or an unreadable text give an empty list.
Task<ProviderList> load_provider_list(State state, AccountId account);
// Reads the entry, applies `change` and writes the result back (an empty result deletes the
// entry), all under the account's lock; the changed list, the error `change` gave, or
// "The system credential store isn't available.".
using ListChange = std::function<std::expected<void, ServiceError>(ProviderList&)>;
Task<ServiceResult<ProviderList>> change_provider_list(State state, AccountId account, ListChange change);

// ---- the lineup

// One provider's channels; an M3U playlist is downloaded beside the account's database.
Task<ServiceResult<PlaylistContent>> fetch_provider(State state, AccountId account, Provider provider);
Task<LineupResult> load_lineup(State state, AccountId account);
// The lineup filtered by the account's settings (exposed for tests).
std::vector<Channel> filter_lineup(std::vector<Channel> channels, std::string_view countries, std::string_view languages);

} // namespace nortavine::live_tv
