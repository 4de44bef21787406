// The website account module: builds the shared state, subscribes the event hook, starts the
// background rounds and provides ConnectionNortaAccount@1.
#include "module.hpp"

#include "api/endpoint.hpp"
#include "link/card.hpp"
#include "link/linking.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/identity.hpp"
#include "nortavine/network/address.hpp"

#include <ctime>
#include <utility>
#include <variant>

namespace nortavine {

namespace norta_account {

namespace {

using namespace std::chrono_literals;

// Passes the calls of the connection service on to the functions of the card. It holds the state
// itself, so the state lives at least as long as the service does.
class WebsiteAccountService final : public ConnectionService {
public:
    explicit WebsiteAccountService(State state) : state_(std::move(state)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState identity) override {
        return website_account_card(state_, std::move(identity));
    }
    Task<ServiceResult<std::string>> submit(IdentityState, FieldValues) override { co_return website_account_submit(); }
    Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) override {
        return website_account_action(state_, std::move(identity), std::move(action_id));
    }

private:
    State state_;
};

// Drops the entries of other accounts: with A signed in, entries of A and B leave only A. With
// nobody signed in, the whole table is emptied.
template <class Value>
void keep_only(GuardedMap<Value>& table, const std::optional<AccountId>& account) {
    std::lock_guard guard(table.mutex);
    std::erase_if(table.map, [&account](const auto& entry) { return !account || entry.first != *account; });
}

class NortaAccountModule final : public Module {
public:
    NortaAccountModule(std::shared_ptr<CredentialStore> credentials, WebsiteEndpoint endpoint, SignInClock link_clock,
                       SignInClock sync_clock, ModuleParts parts)
        : credentials_(std::move(credentials)), endpoint_(std::move(endpoint)), link_clock_(std::move(link_clock)),
          sync_clock_(std::move(sync_clock)), parts_(std::move(parts)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        auto state = std::make_shared<WebsiteAccountState>();
        state->storage_location = context.storage_location();
        state->self = state;
        // The flag is shared, not copied, so stop() reaches tasks that still hold the state.
        state->running = running_;
        state->capabilities = context.capabilities();
        state->spawner = context.spawner();
        state->event_bus = context.event_bus();
        state->credentials = credentials_;
        state->runtime = state->spawner->runtime();
        state->endpoint = endpoint_;
        state->link_clock = link_clock_;
        state->sync_clock = sync_clock_;
        // Either part may be empty: a restore then ends with an error, and the sync loop skips its
        // upload.
        state->restore_snapshot = parts_.restore_snapshot;
        state->upload_progress = parts_.upload_progress;
        state->wall_clock = parts_.wall_clock ? parts_.wall_clock : [] { return static_cast<std::int64_t>(std::time(nullptr)); };
        state_ = state;

        // The subscriber holds the state weakly and does nothing once it is gone.
        std::weak_ptr<WebsiteAccountState> weak = state;
        // Subscribed before the current identity is read below, so a sign-in between the two steps
        // is not missed. If both lead to a restore, the registry lets only one run at a time.
        context.event_bus()->subscribe([weak, playback = parts_.playback_events](const HostEvent& event) {
            website_event_hook(weak, playback, event);
        });
        // Covers an account that was signed in before the module was registered; later sign-ins
        // arrive through the event hook.
        if (auto identity = require_service(*state->capabilities, capability_identity()))
            if (auto account = (*identity)->current_identity().account_id())
                state->spawner->spawn(restore_if_linked(state, *account));
        state->spawner->spawn(website_sync_loop(state));
        if (parts_.registered) parts_.registered(state);
        return context.provide_named<ConnectionService>("ConnectionNortaAccount",
                                                        std::make_shared<WebsiteAccountService>(state));
    }

    // Clears the running flag and waits for nothing: every task ends at its next check.
    void stop() override {
        // The flag must fall before the locks open. Tasks woken by open_all then find the module
        // stopped at their next check, instead of going on together without a permit.
        running_->store(false);
        if (auto state = state_.lock()) {
            state->session_lock.open_all();
            state->restore_lock.open_all();
        }
    }

private:
    // True from construction on, and cleared by stop().
    std::shared_ptr<std::atomic<bool>> running_ = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<CredentialStore> credentials_;
    WebsiteEndpoint endpoint_;
    SignInClock link_clock_;
    SignInClock sync_clock_;
    ModuleParts parts_;
    // Weak, so the module does not keep the state alive; stop() simply skips the locks when it is
    // gone.
    std::weak_ptr<WebsiteAccountState> state_;
};

} // namespace

// Sends identity changes to the account tables and other events to the playback hook, if there is
// one. Losing the state ends it quietly.
void website_event_hook(const std::weak_ptr<WebsiteAccountState>& weak, const PlaybackEvents& playback,
                        const HostEvent& event) {
    State state = weak.lock();
    if (!state) return;
    const auto* changed = std::get_if<IdentityChanged>(&event);
    if (changed == nullptr) {
        if (playback) playback(state, event);
        return;
    }
    const auto account = changed->identity.account_id();
    // The poller of a dropped attempt notices at its next wake and ends without a notice. An event
    // that names the same account again leaves its attempt and its running restore in place.
    keep_only(state->link_attempts, account);
    // A dropped registration makes its restore cancel itself and keeps its result from showing.
    keep_only(state->restore_registry, account);
    // Spawned, because loading the session suspends and this hook is a plain function.
    if (account) state->spawner->spawn(restore_if_linked(state, *account));
}

// Uploads progress in each round that has an account signed in, and tries a restore in every
// fourth. It holds the state for as long as it runs.
Task<void> website_sync_loop(State state) {
    std::uint64_t round = 0;
    while (state->running->load()) {
        co_await state->sync_clock.sleep(std::chrono::milliseconds(30s));
        // stop() does not wake the sleep, so the flag is read again before any work; the loop can
        // end up to 30 seconds after the stop.
        if (!state->running->load()) co_return;
        // Counted even when nobody is signed in, so the restore rhythm follows the loop and not
        // the account.
        ++round;
        auto identity = require_service(*state->capabilities, capability_identity());
        if (!identity) continue;
        const auto account = (*identity)->current_identity().account_id();
        if (!account) continue;
        if (state->upload_progress) co_await state->upload_progress(state, *account);
        // Rounds 4, 8, 12 and so on go further, which is every two minutes of sleep, plus the time
        // the awaited uploads take.
        if (round % 4 != 0) continue;
        auto stored = co_await load_website_session(state, *account);
        // A restore still registered from an earlier round keeps running and this call does
        // nothing.
        if (stored && *stored) start_website_restore(state, *account, std::move(**stored));
    }
}

std::unique_ptr<Module> make_norta_account_module(std::shared_ptr<CredentialStore> credentials,
                                                  NortaAccountOptions options, ModuleParts parts) {
    WebsiteEndpoint endpoint = maker_website(options.website_url);
    // A clock given in the options replaces the system one. Linking and syncing have separate
    // clocks, so each can be driven on its own.
    SignInClock link_clock = options.link_clock ? std::move(*options.link_clock) : SignInClock::system();
    SignInClock sync_clock = options.sync_clock ? std::move(*options.sync_clock) : SignInClock::system();
    return std::make_unique<NortaAccountModule>(std::move(credentials), std::move(endpoint), std::move(link_clock),
                                                std::move(sync_clock), std::move(parts));
}

} // namespace norta_account

// The entry point outside the inner namespace: the same construction, with the module's own parts
// filled in.
std::unique_ptr<Module> new_norta_account_module(std::shared_ptr<CredentialStore> credentials,
                                                 NortaAccountOptions options) {
    return norta_account::make_norta_account_module(std::move(credentials), std::move(options),
                                                    norta_account::website_module_parts());
}

} // namespace nortavine
