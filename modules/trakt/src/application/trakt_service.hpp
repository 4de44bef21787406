// The one object behind the three Trakt capabilities and the event-bus hook: where Trakt is,
// the credential store with the app keys and tokens, the pending device sign-ins, the scrobble
// records and the token refreshes in flight. Every lock is held for one lookup or change only,
// never across a wait.
#pragma once

#include "adapters/trakt_client.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/module.hpp"
#include "nortavine/host/sign_in.hpp"
#include "nortavine/runtime/once_signal.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::trakt {

// Titles a paged Trakt request asks for.
inline constexpr std::uint32_t kPageSize = 40;
// The up-next row looks at this many of the most recently watched series.
inline constexpr std::size_t kUpNextSeries = 15;
// Pause reports of one title, episode and scope are at least this far apart.
inline constexpr std::chrono::seconds kPauseInterval{120};


struct ScrobbleRecord {
    std::chrono::steady_clock::time_point last_sent;
    bool stopped = false;
};

// One refresh of a token entry in flight: the callers that wait for its outcome. `outcome` is
// set once; its outer empty means the refreshing task ended without an answer (it was
// cancelled), and a waiter then tries again itself.
struct TokenFlight {
    std::optional<std::optional<Tokens>> outcome; // written before `ended` is set
    OnceSignal ended;
};

class TraktService final : public CatalogSourceService,
                           public CollectionResolverService,
                           public ConnectionService,
                           public std::enable_shared_from_this<TraktService> {
public:
    TraktService(Endpoints endpoints, std::shared_ptr<CredentialStore> credentials, SignInClock clock,
                 std::shared_ptr<Spawner> spawner, std::shared_ptr<EventBus> bus,
                 std::shared_ptr<CapabilityReader> capabilities);

    // CatalogSourceTrakt@1
    Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) override;
    Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) override;
    // CollectionResolverTrakt@1
    std::string kind() const override { return "trakt"; }
    Task<ServiceOutcome<CatalogPage>> resolve(IdentityState identity, CollectionSource source,
                                              std::uint32_t skip) override;
    // ConnectionTrakt@1
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override;
    Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values) override;
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override;

    // The event-bus hook: playback progress and finished become pause and stop reports. True
    // when a report was handed to a task.
    bool on_event(const HostEvent& event);

    // ---- shared by the operations
    const Endpoints& endpoints() const { return endpoints_; }
    const SignInClock& clock() const { return clock_; }
    PendingSignIns& pending_sign_ins() { return pending_; }

    // The app keys; nothing when absent, unreadable or not the record.
    Task<std::optional<Client>> load_client();
    // The stored tokens, never refreshed; nothing as above.
    Task<std::optional<Tokens>> load_tokens(std::string entry);
    // Writes or deletes an entry: "credential task failed: ..." or "The system credential store
    // isn't available." (kind 4) when that fails.
    Task<ServiceResult<void>> write_entry(std::string entry, std::string text);
    Task<ServiceResult<void>> delete_entry(std::string entry);

    // The scope's tokens, refreshed first when due. One load and refresh at a time per entry:
    // callers that come while one runs wait for it and take its tokens (nothing, when a
    // disconnect of the scope runs).
    Task<std::optional<Tokens>> current_tokens(IdentityState identity, Client client);

    // GET of a path whose reply is a JSON array, each element handed to `each` as it is read.
    // With an identity the request carries the scope's token ("Connect Trakt first." without
    // one); "Trakt isn't set up." without keys.
    Task<ServiceResult<void>> get_each(std::optional<IdentityState> identity, std::string path,
                                       ReplyLimits limits, ElementSink each);
    // The same, the elements returned as a list.
    Task<ServiceResult<std::vector<nlohmann::json>>> get_list(std::optional<IdentityState> identity, std::string path);

    // Callers waiting for the refresh of the entry (for tests).
    std::size_t refresh_waiters(std::string_view entry) const;

    // Changes of a token entry other than a refresh: a sign-in storing its tokens, a disconnect.
    // A refresh writes its tokens only while the entry has seen no such change since it read the
    // stored ones, so a refresh that answers late never undoes a disconnect or a newer sign-in.
    std::uint64_t token_changes(std::string_view entry) const;
    // Writes the entry (or deletes it, without text) and counts the change. With `only_for`, only
    // while the scope still waits for that sign-in (not cancelled, not replaced by a newer one),
    // looked at right before the write: false when it no longer does. Errors as write_entry.
    Task<ServiceResult<bool>> change_tokens(std::string entry, std::optional<std::string> text,
                                            std::optional<PendingSignIn> only_for);
    // Disconnects the scope: revokes the stored access token (its outcome does not matter) and
    // deletes the entry. A refresh on its way keeps nothing, and callers that come meanwhile
    // wait for the end instead of starting one. Errors as delete_entry.
    Task<ServiceResult<void>> forget_tokens(std::string entry);

private:
    // The stored tokens, refreshed first when due; the outer nothing when the entry changed while
    // the refresh was on its way (the caller asks again).
    Task<std::optional<std::optional<Tokens>>> load_or_refresh(std::string entry, Client client);
    // Writes refreshed tokens unless the entry changed after `changes` was read: false then.
    Task<ServiceResult<bool>> write_refreshed(std::string entry, std::string text, std::uint64_t changes);
    void finish_flight(const std::string& entry, const std::shared_ptr<TokenFlight>& flight,
                       std::optional<std::optional<Tokens>> outcome);
    Task<std::optional<std::optional<Tokens>>> wait_for_flight(std::shared_ptr<TokenFlight> flight);
    Task<ServiceOutcome<CatalogPage>> up_next(IdentityState identity);
    Task<std::optional<MediaRef>> next_episode_of(IdentityState identity, std::uint64_t trakt_id, MediaRef series);
    Task<ServiceResult<std::string>> connect(IdentityState identity, std::string entry);
    Task<ServiceResult<std::string>> import_history(IdentityState identity);
    Task<ServiceResult<std::string>> disconnect(std::string entry);
    Task<ServiceResult<std::string>> forget_app(IdentityState identity);

    Endpoints endpoints_;
    std::shared_ptr<CredentialStore> credentials_;
    SignInClock clock_;
    std::shared_ptr<Spawner> spawner_;
    std::shared_ptr<EventBus> bus_;
    std::shared_ptr<CapabilityReader> capabilities_;

    PendingSignIns pending_;

    std::mutex scrobble_mutex_;
    std::unordered_map<std::string, ScrobbleRecord> scrobble_records_;

    mutable std::mutex flights_mutex_;
    std::map<std::string, std::shared_ptr<TokenFlight>, std::less<>> flights_;

    // Held on the blocking pool for one check and one store call at a time, so that a refresh's
    // check and write cannot interleave with another change of the entry.
    mutable std::mutex token_changes_mutex_;
    std::map<std::string, std::uint64_t, std::less<>> token_changes_;
};

// The device sign-in poller started by the connect action.
Task<void> poll_device_sign_in(std::shared_ptr<TraktService> service, IdentityState identity, Client client,
                               std::string device_code, std::uint64_t interval, PendingSignIn mine);

} // namespace nortavine::trakt
