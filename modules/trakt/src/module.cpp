// The trakt module: the shared service, its credential entries and token refresh, and the
// registration that subscribes the hook and provides the three capabilities.
#include "nortavine/modules/trakt.hpp"

#include "application/trakt_service.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>

namespace nortavine::trakt {

namespace {

// For the case where the blocking pool gives back no result of the store call at all; `reason` is
// the pool's own text. An error the store itself returns goes through credential_error_for_user
// instead.
ServiceError credential_task_failure(const std::string& reason) {
    return make_service_error(ServiceErrorKind::Failed, "credential task failed: " + reason);
}

// Ends a flight this caller leads when its frame goes without an answer (cancelled, or the
// runtime stopped), so that waiters never wait for nothing.
class FlightLead {
public:
    FlightLead(std::function<void()> abandon) : abandon_(std::move(abandon)) {}
    // A copy would abandon the same flight a second time, and finish_flight would then overwrite
    // an outcome that is already set.
    FlightLead(const FlightLead&) = delete;
    FlightLead& operator=(const FlightLead&) = delete;
    ~FlightLead() {
        // Runs when the coroutine frame is destroyed at a suspension point as well as on a normal
        // exit. The check matters after release(): calling an empty std::function throws, and a
        // throw out of a destructor ends the process.
        if (abandon_) abandon_();
    }
    // For the leader that has its answer and is about to call finish_flight itself with it.
    void release() { abandon_ = nullptr; }

private:
    std::function<void()> abandon_;
};

} // namespace

TraktService::TraktService(Endpoints endpoints, std::shared_ptr<CredentialStore> credentials, SignInClock clock,
                           std::shared_ptr<Spawner> spawner, std::shared_ptr<EventBus> bus,
                           std::shared_ptr<CapabilityReader> capabilities)
    : endpoints_(std::move(endpoints)),
      credentials_(std::move(credentials)),
      clock_(std::move(clock)),
      spawner_(std::move(spawner)),
      bus_(std::move(bus)),
      capabilities_(std::move(capabilities)) {}

Task<std::optional<Client>> TraktService::load_client() {
    // No store reads the same as no keys, so get_each answers "Trakt isn't set up." in both cases.
    if (!credentials_) co_return std::nullopt;
    auto* store = credentials_.get();
    auto read = [store] { return store->read(kClientEntry); };
    auto value = co_await spawner_->runtime().run_blocking(std::move(read));
    // Three layers are peeled here: whether the blocking task ran, whether the store could read,
    // and whether the entry exists. All three end as nothing, so a caller cannot tell a failing
    // store from absent keys.
    if (!value || !*value || !**value) co_return std::nullopt;
    co_return client_from_text(***value);
}

// Does not look at the expiry. load_or_refresh decides about that afterwards, and forget_tokens
// wants the stored access token whatever its age, to revoke it.
Task<std::optional<Tokens>> TraktService::load_tokens(std::string entry) {
    if (!credentials_) co_return std::nullopt;
    auto* store = credentials_.get();
    auto read = [store, &entry] { return store->read(entry); };
    auto value = co_await spawner_->runtime().run_blocking(std::move(read));
    if (!value || !*value || !**value) co_return std::nullopt;
    co_return tokens_from_text(***value);
}

// Does not raise the entry's change count, so a refresh on its way would not notice a token entry
// written through here. Token entries need change_tokens or write_refreshed for that.
Task<ServiceResult<void>> TraktService::write_entry(std::string entry, std::string text) {
    if (!credentials_) co_return std::unexpected(credential_error_for_user(CredentialError{"no credential store"}));
    auto* store = credentials_.get();
    auto write = [store, &entry, &text] { return store->write(entry, text); };
    auto written = co_await spawner_->runtime().run_blocking(std::move(write));
    // The outer result is the pool's and the inner one the store's; the inner may be looked at
    // only once the outer is known to hold a value.
    if (!written) co_return std::unexpected(credential_task_failure(written.error()));
    if (!*written) co_return std::unexpected(credential_error_for_user(written->error()));
    co_return ServiceResult<void>{};
}

// Like write_entry this counts no change; a token entry is deleted through change_tokens, so that
// a late refresh cannot bring it back.
Task<ServiceResult<void>> TraktService::delete_entry(std::string entry) {
    if (!credentials_) co_return std::unexpected(credential_error_for_user(CredentialError{"no credential store"}));
    auto* store = credentials_.get();
    auto remove = [store, &entry] { return store->remove(entry); };
    auto removed = co_await spawner_->runtime().run_blocking(std::move(remove));
    if (!removed) co_return std::unexpected(credential_task_failure(removed.error()));
    if (!*removed) co_return std::unexpected(credential_error_for_user(removed->error()));
    co_return ServiceResult<void>{};
}

// ---------------------------------------------------------------- tokens

std::uint64_t TraktService::token_changes(std::string_view entry) const {
    std::lock_guard lock(token_changes_mutex_);
    auto found = token_changes_.find(entry);
    // An entry without a change counts as 0 and is not inserted. write_refreshed reads a missing
    // entry the same way, so the two sides agree on 0 for an entry nobody has changed yet.
    return found == token_changes_.end() ? 0 : found->second;
}


Task<ServiceResult<bool>> TraktService::change_tokens(std::string entry, std::optional<std::string> text,
                                                      std::optional<PendingSignIn> only_for) {
    if (!credentials_) co_return std::unexpected(credential_error_for_user(CredentialError{"no credential store"}));
    auto* store = credentials_.get();
    using Changed = std::optional<std::expected<void, CredentialError>>;
    auto change = [this, store, &entry, &text, &only_for]() -> Changed {
        std::lock_guard lock(token_changes_mutex_);
        // Checked under the lock and before the count goes up: a sign-in that was cancelled or
        // replaced leaves both the entry and the count alone, so a refresh on its way may still
        // store its tokens.
        if (only_for && pending_.get(entry) != *only_for) return std::nullopt;
        // Counted before the store call, and so even when that call fails. A refresh that read 0
        // before this line finds 1 in write_refreshed and stores nothing.
        ++token_changes_[entry];
        return text ? store->write(entry, *text) : store->remove(entry);
    };
    auto changed = co_await spawner_->runtime().run_blocking(std::move(change));
    if (!changed) co_return std::unexpected(credential_task_failure(changed.error()));
    // Empty means the sign-in is no longer the pending one. That is an answer, not an error, so
    // the caller gets false and no message.
    if (!*changed) co_return false;
    if (!**changed) co_return std::unexpected(credential_error_for_user((*changed)->error()));
    co_return true;
}

// A compare and write: with `changes` read as 3, a disconnect meanwhile makes the count 4, and the
// refreshed tokens are not stored. The caller then has tokens in hand that nothing keeps, and must
// give them back.
Task<ServiceResult<bool>> TraktService::write_refreshed(std::string entry, std::string text, std::uint64_t changes) {
    if (!credentials_) co_return std::unexpected(credential_error_for_user(CredentialError{"no credential store"}));
    auto* store = credentials_.get();
    using Written = std::optional<std::expected<void, CredentialError>>;
    auto write = [this, store, &entry, &text, changes]() -> Written {
        std::lock_guard lock(token_changes_mutex_);
        auto found = token_changes_.find(entry);
        if ((found == token_changes_.end() ? 0 : found->second) != changes) return std::nullopt;
        // The count stays as it is, because a refresh only continues the sign-in that is already
        // stored.
        return store->write(entry, text);
    };
    auto written = co_await spawner_->runtime().run_blocking(std::move(write));
    if (!written) co_return std::unexpected(credential_task_failure(written.error()));
    if (!*written) co_return false;
    if (!**written) co_return std::unexpected(credential_error_for_user((*written)->error()));
    co_return true;
}

Task<std::optional<std::optional<Tokens>>> TraktService::load_or_refresh(std::string entry, Client client) {
    // Returning `none` gives a set outer optional with nothing inside: the final answer "no
    // tokens". Returning std::nullopt would leave the outer one empty, which current_tokens takes
    // as "ask again".
    const std::optional<Tokens> none;
    // Read before the stored tokens, so that a change made while they are read counts as one
    // made during the refresh.
    const std::uint64_t changes = token_changes(entry);
    auto stored = co_await load_tokens(entry);
    const std::int64_t now = unix_now();
    // Without stored tokens the empty `stored` is itself the final answer. A 24 h token with 7 h
    // left is not due and is returned without a request.
    if (!stored || !refresh_due(*stored, now)) co_return stored;
    // Tokens are refreshed well before they expire: while the stored ones still hold, a failed
    // refresh leaves them in use, and the next call tries again.
    const bool still_valid = stored->expires_at > now;
    // refresh_tokens is handed the stored tokens by move, so the fallback needs its own copy made
    // first.
    Tokens kept = *stored;
    auto fresh = co_await refresh_tokens(endpoints_.api_base, client, std::move(*stored));
    if (!fresh) {
        // With 5 h of 24 left and a 503 from Trakt the caller gets the old tokens; expired a
        // minute ago, it gets none. The stored entry is left alone either way.
        if (still_valid) co_return kept;
        co_return none;
    }
    auto saved = co_await write_refreshed(entry, tokens_text(*fresh), changes);
    if (!saved) co_return none;
    if (!*saved) {
        // Disconnected or signed in anew while the refresh was on its way: that change stands,
        // and the tokens Trakt has just handed out are given back.
        co_await revoke_token(endpoints_.api_base, std::move(client), std::move(fresh->access));
        co_return std::nullopt; // ask again
    }
    co_return fresh;
}

void TraktService::finish_flight(const std::string& entry, const std::shared_ptr<TokenFlight>& flight,
                                 std::optional<std::optional<Tokens>> outcome) {
    {
        std::lock_guard lock(flights_mutex_);
        // The flight may have been replaced: forget_tokens puts its own in place of a running
        // refresh. Without the pointer comparison the older refresh, on ending, would remove the
        // disconnect's flight and let a new refresh start under it.
        if (auto found = flights_.find(entry); found != flights_.end() && found->second == flight)
            flights_.erase(found);
        flight->outcome = std::move(outcome);
    }
    // Comes last: waiters read the outcome as soon as they wake, and a waiter that finds it empty
    // looks in flights_ again, where the ended flight must be gone or it would meet the same one
    // over and over.
    flight->ended.set();
}

Task<std::optional<std::optional<Tokens>>> TraktService::wait_for_flight(std::shared_ptr<TokenFlight> flight) {
    co_await flight->ended.wait();
    std::lock_guard lock(flights_mutex_);
    // Copied, not moved, because several waiters may share the flight.
    co_return flight->outcome;
}

Task<std::optional<Tokens>> TraktService::current_tokens(IdentityState identity, Client client) {
    auto entry = trakt_token_entry(identity);
    // An identity without a token entry, such as the anonymous one, gets nothing and starts no
    // flight.
    if (!entry) co_return std::nullopt;
    for (;;) {
        std::shared_ptr<TokenFlight> flight;
        bool leading = false;
        {
            // Lookup and insertion share one lock, so of two callers arriving together exactly one
            // becomes the leader.
            std::lock_guard lock(flights_mutex_);
            auto found = flights_.find(*entry);
            if (found != flights_.end()) {
                flight = found->second;
            } else {
                flight = std::make_shared<TokenFlight>();
                flights_.emplace(*entry, flight);
                leading = true;
            }
        }
        if (!leading) {
            auto outcome = co_await wait_for_flight(flight);
            // A set outcome with nothing inside is an answer too. When a refresh of expired tokens
            // is refused, its waiters return nothing as well, instead of each sending the same
            // refused refresh again.
            if (outcome) co_return std::move(*outcome);
            continue; // the leader gave up without an answer: try again
        }
        auto abandon = [this, name = *entry, flight] { finish_flight(name, flight, std::nullopt); };
        // Must exist before the wait below: if the task is cancelled there, this is what wakes the
        // waiters, and one of them becomes the next leader.
        FlightLead lead(std::move(abandon));
        auto answer = co_await load_or_refresh(*entry, client);
        lead.release();
        finish_flight(*entry, flight, answer);
        if (answer) co_return std::move(*answer);
        // The entry changed while the refresh was on its way: ask again, as the waiters do.
    }
}

Task<ServiceResult<void>> TraktService::forget_tokens(std::string entry) {
    // From here on a refresh of the entry that answers keeps nothing; one that stored its tokens
    // before has them revoked below.
    {
        std::lock_guard lock(token_changes_mutex_);
        // change_tokens counts once more below; a refresh compares for equality only, so the extra
        // step does no harm. Without this early one, a refresh could store new tokens between the
        // load and the delete, and they would be deleted without being revoked.
        ++token_changes_[entry];
    }
    // The disconnect leads the entry's flight, so that no refresh starts while it runs; the
    // waiters of a refresh already on its way keep waiting for that one.
    auto flight = std::make_shared<TokenFlight>();
    {
        std::lock_guard lock(flights_mutex_);
        flights_.insert_or_assign(entry, flight);
    }
    auto abandon = [this, name = entry, flight] { finish_flight(name, flight, std::nullopt); };
    FlightLead lead(std::move(abandon));
    auto [client, tokens] = co_await gather_all(load_client(), load_tokens(entry));
    // Offline or already revoked: the local link goes all the same.
    if (client && tokens) co_await revoke_token(endpoints_.api_base, *client, tokens->access);
    // Two empty optionals ask change_tokens for an unconditional delete: no text to write, and no
    // sign-in that has to be still pending.
    std::optional<std::string> deleted;
    std::optional<PendingSignIn> any_time;
    auto removed = co_await change_tokens(entry, std::move(deleted), std::move(any_time));
    lead.release();
    // Gone: nothing for the waiters. Still stored: they read it again themselves.
    std::optional<std::optional<Tokens>> outcome;
    // emplace sets the outer optional and leaves the inner one empty. Plain assignment of
    // std::nullopt would clear the outer one and send the waiters round again.
    if (removed) outcome.emplace(std::nullopt);
    finish_flight(entry, flight, std::move(outcome));
    if (!removed) co_return std::unexpected(std::move(removed.error()));
    co_return ServiceResult<void>{};
}

std::size_t TraktService::refresh_waiters(std::string_view entry) const {
    std::lock_guard lock(flights_mutex_);
    auto found = flights_.find(entry);
    // Also counts callers held up by a disconnect, since forget_tokens puts its flight into the
    // same map.
    return found == flights_.end() ? 0 : found->second->ended.waiting();
}

Task<ServiceResult<void>> TraktService::get_each(std::optional<IdentityState> identity, std::string path,
                                                 ReplyLimits limits, ElementSink each) {
    auto client = co_await load_client();
    // The keys come first, even for a request without an identity, because every request carries
    // the client id. A user lacking both keys and tokens is therefore told about the keys.
    if (!client) co_return std::unexpected(make_request_error("Trakt isn't set up."));
    std::optional<std::string> bearer;
    if (identity) {
        auto tokens = co_await current_tokens(*identity, *client);
        if (!tokens) co_return std::unexpected(make_request_error("Connect Trakt first."));
        // Stays empty without an identity, and trakt_headers then adds no Authorization header.
        bearer = std::move(tokens->access);
    }
    auto headers = trakt_headers(*client, bearer);
    auto reply =
        co_await get_json_array(endpoints_.api_base + path, std::move(headers), limits, std::move(each));
    if (!reply) co_return std::unexpected(std::move(reply.error().error));
    co_return ServiceResult<void>{};
}

} // namespace nortavine::trakt

namespace nortavine {

namespace {

class TraktModule final : public Module {
public:
    TraktModule(std::shared_ptr<CredentialStore> credentials, trakt::Endpoints endpoints, SignInClock clock)
        : credentials_(std::move(credentials)), endpoints_(std::move(endpoints)), clock_(std::move(clock)) {}

    // Builds one service and shares it between the hook and the three capabilities, so that they
    // see the same pending sign-ins, scrobble records and refreshes. The first capability that
    // cannot be provided ends the registration with its error.
    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto spawner = context.spawner();
        auto bus = context.event_bus();
        auto service = std::make_shared<trakt::TraktService>(endpoints_, credentials_, clock_, spawner, bus,
                                                             context.capabilities());
        // Whether a report was handed to a task is of no use to the bus, so the result is dropped.
        auto hook = [service](const HostEvent& event) { service->on_event(event); };
        bus->subscribe(std::move(hook));
        if (auto provided = context.provide_named<CatalogSourceService>("CatalogSourceTrakt", service); !provided)
            return provided;
        if (auto provided = context.provide_named<CollectionResolverService>("CollectionResolverTrakt", service);
            !provided)
            return provided;
        return context.provide_named<ConnectionService>("ConnectionTrakt", service);
    }

private:
    std::shared_ptr<CredentialStore> credentials_;
    trakt::Endpoints endpoints_;
    SignInClock clock_;
};

} // namespace

std::unique_ptr<Module> new_trakt_module(std::shared_ptr<CredentialStore> credentials, TraktOptions options) {
    // The caller's clock wins over the system one, which lets waiting and time be controlled from
    // outside.
    auto clock = options.clock ? std::move(*options.clock) : SignInClock::system();
    return std::make_unique<TraktModule>(std::move(credentials),
                                         trakt::endpoints_from(options.api_address, options.poster_address),
                                         std::move(clock));
}

} // namespace nortavine
