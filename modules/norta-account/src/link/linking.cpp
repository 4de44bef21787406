/*
 * Carries a website link through its life: requesting a TV code, polling until it is approved,
 * storing the session in the credential store, restoring from it and signing out. Link attempts
 * and restores are registered per account under a random id, and their tasks compare that id with
 * the table after waiting, so erasing or replacing an entry is what cancels them. The tables have
 * their own mutexes, while two coroutine locks cover work that suspends: session_lock for the
 * stored entry, restore_lock for a restore. Where both are needed, restore_lock is taken first.
 */
#include "link/linking.hpp"

#include "api/calls.hpp"
#include "restore/restore.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/identity.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/passwords/random.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/ascii.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

namespace nortavine::norta_account {

namespace {

constexpr log::Logger kLog("norta-account");

using namespace std::chrono_literals;

// A credential call's outcome: the value, or the failure the user sees.
template <class T>
ServiceResult<T> credential_outcome(std::expected<std::expected<T, CredentialError>, std::string> done) {
    // The outer expected is empty when the blocking task itself did not finish, the inner one when
    // it ran and the store reported an error. The outer must be tested first, since the inner
    // result exists only inside its value.
    if (!done) return std::unexpected(account_error(kCredentialTaskText, ServiceErrorKind::Failed));
    if (!*done) {
        // The store's own message goes to the log; the user gets the general text.
        kLog.warning("credential store failed: {}", done->error().message);
        return std::unexpected(account_error(kCredentialStoreText, ServiceErrorKind::Failed));
    }
    // A void outcome has no value to move out, so the two cases are split at compile time.
    if constexpr (std::is_void_v<T>) return {};
    else return std::move(**done);
}

// Lets a missing credential store take the same path as a failing one: the user sees
// kCredentialStoreText and no null pointer is followed.
CredentialError no_store() { return CredentialError{"no credential store was given"}; }

// Changes only the letters a to z and ignores the locale: "kx7-p" becomes "KX7-P", and other bytes
// stay as they are.
std::string ascii_upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Takes the table's mutex itself, so the caller must not hold it. An account without an entry is
// left as it is.
template <class Value>
void erase_entry(GuardedMap<Value>& table, AccountId account) {
    std::lock_guard guard(table.mutex);
    table.map.erase(account);
}

// The approved session of an attempt: kept when the attempt is still current, else forgotten.
Task<void> save_linked_session(State state, AccountId account, std::string link_id, Session session) {
    // Held to the end of the function, so that the checks, the write and a possible delete are not
    // interleaved with other holders of the session lock, such as a restore forgetting a refused
    // token.
    AsyncPermit::Held held = co_await state->session_lock.acquire();
    // Waiting for the lock may have outlasted the attempt. The website has already approved this
    // session, so it is signed out there instead of just being dropped.
    if (!link_is_current(*state, account, link_id)) {
        co_await sign_out_website_session(state->endpoint, session.token);
        co_return;
    }
    std::string text = write_session_text(session);
    const ServiceResult<void> saved = co_await save_website_session(state, account, std::move(text));
    // Asked again because the write suspends: the account can change, the attempt can be replaced
    // or the deadline can pass meanwhile.
    if (link_is_current(*state, account, link_id)) {
        if (saved) {
            note_website_answered(*state, account);
            // Start the restore only after the attempt is finished. It is spawned and not awaited,
            // because a restore may itself want the session lock that is held here.
            finish_link(*state, account, link_id, kLinkedText);
            // The household just entered the code: what failed before is tried again.
            start_website_restore(state, account, std::move(session), true);
        } else {
            // Without a stored entry the token could not be used after this task, so the website
            // is told to end the session.
            co_await sign_out_website_session(state->endpoint, session.token);
            finish_link(*state, account, link_id, saved.error().message);
        }
        co_return;
    }
    // Another account became active (or the attempt was dropped) while the entry was written.
    const ServiceResult<void> deleted = co_await delete_website_session(state, account);
    (void)deleted;
    // Reached only when the attempt ended during the write. The entry is removed first, whether or
    // not the write or the removal worked, and then the website session is ended too.
    co_await sign_out_website_session(state->endpoint, session.token);
}

} // namespace

// Load, save and delete all build their key here. A changed format would leave entries stored
// under the old name unfound.
std::string session_entry_name(AccountId account) { return std::string(kSessionEntryPrefix) + fmt_account_id(account); }

ServiceError account_error(std::string_view message, ServiceErrorKind kind) {
    return ServiceError{std::string(message), true, kind};
}

// ------------------------------------------------------------------ the session entry

Task<ServiceResult<std::optional<Session>>> load_website_session(State state, AccountId account) {
    const std::string entry = session_entry_name(account);
    // Borrows state and entry from this coroutine's frame, which stays in place while it is
    // suspended below. Running the lambda without awaiting it here would leave the references
    // dangling.
    auto read = [&state, &entry]() -> std::expected<std::optional<std::string>, CredentialError> {
        if (!state->credentials) return std::unexpected(no_store());
        return state->credentials->read(entry);
    };
    auto done = co_await state->runtime.run_blocking(std::move(read));
    auto text = credential_outcome(std::move(done));
    if (!text) co_return std::unexpected(std::move(text.error()));
    // No entry is a success with an empty optional, so callers test two levels: whether the load
    // worked, then whether a session was there.
    if (!*text) co_return std::optional<Session>();
    auto session = read_session(**text);
    // Text that parses but gives no usable session counts as unreadable too. The entry is not
    // deleted here; signing out removes it.
    if (!session || !is_usable_session(*session)) co_return std::unexpected(account_error(kUnreadableSessionText));
    co_return std::optional<Session>(std::move(*session));
}

Task<ServiceResult<void>> save_website_session(State state, AccountId account, std::string text) {
    const std::string entry = session_entry_name(account);
    // The text is borrowed as well, so it must not be moved away before the write has been
    // awaited.
    auto write = [&state, &entry, &text]() -> std::expected<void, CredentialError> {
        if (!state->credentials) return std::unexpected(no_store());
        return state->credentials->write(entry, text);
    };
    auto done = co_await state->runtime.run_blocking(std::move(write));
    co_return credential_outcome(std::move(done));
}

Task<ServiceResult<void>> delete_website_session(State state, AccountId account) {
    const std::string entry = session_entry_name(account);
    auto erase = [&state, &entry]() -> std::expected<void, CredentialError> {
        if (!state->credentials) return std::unexpected(no_store());
        return state->credentials->remove(entry);
    };
    auto done = co_await state->runtime.run_blocking(std::move(erase));
    co_return credential_outcome(std::move(done));
}

// ------------------------------------------------------------------ accounts, attempts, notices

bool is_active_account(const WebsiteAccountState& state, AccountId account) {
    if (!state.running || !state.running->load()) return false;
    if (!state.capabilities) return false;
    auto identity = require_service(*state.capabilities, capability_identity());
    if (!identity) return false;
    const auto signed_in = (*identity)->current_identity().account_id();
    return signed_in && *signed_in == account;
}

// An attempt is current strictly before its deadline: with a deadline at 600 s, a clock at 599 s
// passes and one at 600 s does not. The deadline is copied under the mutex and compared after it
// is released; it stays empty when the attempt is gone or has another id.
bool link_is_current(WebsiteAccountState& state, AccountId account, std::string_view link_id) {
    if (!is_active_account(state, account)) return false;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    {
        std::lock_guard guard(state.link_attempts.mutex);
        auto found = state.link_attempts.map.find(account);
        if (found != state.link_attempts.map.end() && found->second.link_id == link_id) deadline = found->second.deadline;
    }
    return deadline && state.link_clock.now() < *deadline;
}

// Keeps link_attempts locked across the erase and the notice, so a newer attempt cannot be
// recorded between the two and then get this one's message. The caller must hold neither mutex.
void finish_link(WebsiteAccountState& state, AccountId account, std::string_view link_id, std::string_view message) {
    std::lock_guard guard(state.link_attempts.mutex);
    auto found = state.link_attempts.map.find(account);
    if (found == state.link_attempts.map.end() || found->second.link_id != link_id) return;
    state.link_attempts.map.erase(found);
    set_notice(state, account, std::string(message)); // link_attempts before notices, never the other way
}

// The latest notice replaces the one before; there is one per account and no history.
void set_notice(WebsiteAccountState& state, AccountId account, std::string message) {
    std::lock_guard guard(state.notices.mutex);
    state.notices.map.insert_or_assign(account, std::move(message));
}

void set_merged_website_profile(WebsiteAccountState& state, AccountId account, std::string remote_profile) {
    std::lock_guard guard(state.merged_website_profile.mutex);
    state.merged_website_profile.map.insert_or_assign(account, std::move(remote_profile));
}

std::optional<std::string> merged_website_profile_of(WebsiteAccountState& state, AccountId account) {
    std::lock_guard guard(state.merged_website_profile.mutex);
    auto found = state.merged_website_profile.map.find(account);
    if (found == state.merged_website_profile.map.end()) return std::nullopt;
    return found->second;
}

std::optional<std::string> notice_of(WebsiteAccountState& state, AccountId account) {
    std::lock_guard guard(state.notices.mutex);
    auto found = state.notices.map.find(account);
    if (found == state.notices.map.end()) return std::nullopt;
    return found->second;
}

void note_website_answered(WebsiteAccountState& state, AccountId account) { erase_entry(state.unreachable, account); }

// Sorts failures by the text website_error_text gives them: only kUnreachableText marks the
// website as out of reach. A refusal such as 401, as long as it maps to another text, clears an
// earlier mark. That branch returns before the lock below, because note_website_answered takes the
// same mutex.
void note_website_failure(WebsiteAccountState& state, AccountId account, const NetworkError& error) {
    if (website_error_text(error).message != kUnreachableText) {
        note_website_answered(state, account);
        return;
    }
    std::lock_guard guard(state.unreachable.mutex);
    state.unreachable.map.insert_or_assign(account, true);
}

// The presence of the key is the answer; the stored value is not looked at.
bool website_unreachable(WebsiteAccountState& state, AccountId account) {
    std::lock_guard guard(state.unreachable.mutex);
    return state.unreachable.map.contains(account);
}

// With a local time of 7:05 and the text "Done." this gives "The restore at 07:05 finished.
// Done.". If the time cannot be converted, the clock part is left out: "The restore failed.". An
// empty text adds no trailing space.
std::string restore_notice(std::int64_t when, bool finished, std::string_view text) {
    std::string notice = "The restore";
    const auto seconds = static_cast<std::time_t>(when);
    std::tm local{};
    if (localtime_r(&seconds, &local) != nullptr) {
        std::array<char, 16> clock{};
        std::snprintf(clock.data(), clock.size(), "%02d:%02d", local.tm_hour, local.tm_min);
        notice += " at ";
        notice += clock.data();
    }
    notice += finished ? " finished." : " failed.";
    if (!text.empty()) {
        notice += ' ';
        notice += text;
    }
    return notice;
}

// ------------------------------------------------------------------ card actions

Task<ServiceResult<std::string>> start_website_link(State state, AccountId account) {
    if (!is_active_account(*state, account))
        co_return std::unexpected(account_error("The active account changed. Try linking again."));
    auto stored = co_await load_website_session(state, account);
    if (!stored) co_return std::unexpected(std::move(stored.error()));
    // An existing link is reported as a success, and no code is requested for it.
    if (*stored) co_return std::string("This account is already linked.");

    auto pairing = co_await start_website_pairing(state->endpoint);
    if (!pairing) co_return std::unexpected(website_error_text(pairing.error()));
    if (!is_valid_tv_code(*pairing))
        co_return std::unexpected(account_error("The website did not return a valid TV code."));
    std::string code = ascii_upper(pairing->user_code);
    std::string address = website_account_page(state->endpoint) + "?code=" + code;
    // The account can change while the website answers. Without this second check the attempt
    // would be recorded for an account that is no longer signed in.
    if (!is_active_account(*state, account))
        co_return std::unexpected(account_error("The active account changed. Request a new code."));

    LinkAttempt attempt;
    attempt.link_id = random_uuid_v4_text();
    attempt.link_address = std::move(address);
    attempt.code = std::move(code);
    // The website's lifetime is capped at ten minutes: 900 becomes 600 seconds, 300 stays 300. The
    // cap is applied to the plain number, before it becomes a duration, so a huge value cannot
    // overflow the deadline.
    const auto lifetime = std::chrono::seconds(std::min<std::uint64_t>(pairing->expires_in, 600));
    attempt.deadline = state->link_clock.now() + lifetime;
    // Copied before the attempt is moved into the table, since the poller needs the id to
    // recognise its own attempt.
    std::string link_id = attempt.link_id;
    {
        std::lock_guard guard(state->link_attempts.mutex);
        // Replaces an earlier attempt of the account. Its poller then finds a foreign id and ends
        // without touching the new attempt.
        state->link_attempts.map.insert_or_assign(account, std::move(attempt));
    }

    State strong = state->strong();
    if (!strong) co_return std::unexpected(account_error("Linking stopped. Please restart the app.", ServiceErrorKind::Failed));
    // The attempt has to be in the table before its poller is spawned, as the poller treats a
    // missing entry as its own end.
    strong->spawner->spawn(
        website_link_task(strong, account, std::move(link_id), std::move(pairing->device_code), pairing->interval));
    co_return "Enter this TV code using Link a TV on " + state->endpoint.host_name + "/account/.";
}

Task<void> website_link_task(State state, AccountId account, std::string link_id, std::string device_code,
                             std::uint64_t interval) {
    // Keeps the website's interval between 5 and 30 seconds: 1 becomes 5, 10 stays 10 and 60
    // becomes 30.
    const auto wait = std::chrono::milliseconds(std::chrono::seconds(std::clamp<std::uint64_t>(interval, 5, 30)));
    for (;;) {
        co_await state->link_clock.sleep(wait);
        // Checked after the sleep and before the request, so an ended attempt is not polled again.
        // finish_link shows the text when the attempt has merely expired, and does nothing when it
        // was already erased or replaced.
        if (!link_is_current(*state, account, link_id)) {
            finish_link(*state, account, link_id, kLinkEndedText);
            co_return;
        }
        auto poll = co_await poll_website_pairing(state->endpoint, device_code);
        if (!poll) {
            const NetworkError& error = poll.error();
            const auto status = error.status_code();
            // A lost connection, a time-out or a server error says nothing about the code, so
            // polling goes on. The loop needs no retry limit because the deadline ends it.
            if (error.is_connect() || error.is_timeout() || (status && *status >= 500)) {
                set_notice(*state, account, std::string(kRetryingText));
                continue;
            }
            if (status && *status == 429) {
                // Too many requests: this pause comes on top of the regular wait, so with an
                // interval of 5 seconds the next poll follows after 35.
                co_await state->link_clock.sleep(std::chrono::milliseconds(30s));
                continue;
            }
            // Any other failure is final. 410 gets the text for an expired code, the rest the
            // general refusal.
            finish_link(*state, account, link_id, status && *status == 410 ? kCodeExpiredText : kLinkRefusedText);
            co_return;
        }
        if (const auto* pending = std::get_if<PollPending>(&*poll)) {
            // A PollPending whose flag is false is an answer without a session and ends the
            // attempt as refused.
            if (pending->pending) continue;
            finish_link(*state, account, link_id, kLinkRefusedText);
            co_return;
        }
        Session session = std::get<Session>(std::move(*poll));
        if (!is_usable_session(session)) {
            finish_link(*state, account, link_id, kLinkRefusedText);
            co_return;
        }
        co_await save_linked_session(state, account, std::move(link_id), std::move(session));
        co_return;
    }
}

// Tests the stored token by asking who it belongs to. A good answer refreshes the stored user and
// keeps the token; 401 and 403 remove the entry, and other failures leave it for a later try.
Task<ServiceResult<std::string>> check_website_session(State state, AccountId account) {
    auto stored = co_await load_website_session(state, account);
    if (!stored) co_return std::unexpected(std::move(stored.error()));
    if (!*stored) co_return std::unexpected(account_error(kLinkFirstText));
    Session session = std::move(**stored);

    auto user = co_await fetch_website_user(state->endpoint, session.token);
    if (user) {
        note_website_answered(*state, account);
        session.user = std::move(*user);
        std::string text = write_session_text(session);
        // If this write fails, the store's error is returned and the older notice stays, although
        // the website did answer.
        auto saved = co_await save_website_session(state, account, std::move(text));
        if (!saved) co_return std::unexpected(std::move(saved.error()));
        // The card says what the household just learnt, in place of an older outcome that may
        // have said the website was out of reach.
        set_notice(*state, account, std::string(kConnectionWorksText));
        co_return std::string(kConnectionWorksText);
    }
    note_website_failure(*state, account, user.error());
    const auto status = user.error().status_code();
    if (status && (*status == 401 || *status == 403)) {
        // The website no longer accepts the token, so keeping the entry would make the account
        // look linked.
        auto deleted = co_await delete_website_session(state, account);
        if (!deleted) co_return std::unexpected(std::move(deleted.error()));
    }
    ServiceError failed = website_error_text(user.error());
    set_notice(*state, account, failed.message);
    co_return std::unexpected(std::move(failed));
}

// The registrations go first, before anything suspends, so running tasks lose their claim at once.
// The session is read before it is deleted because its token is needed to sign out at the website.
Task<ServiceResult<std::string>> sign_out_website(State state, AccountId account) {
    erase_entry(state->restore_registry, account); // a running restore cancels itself at its next check
    erase_entry(state->link_attempts, account);    // a polling task ends at its next wake, silently
    erase_entry(state->unreachable, account);
    auto stored = co_await load_website_session(state, account);
    // A failed load does not stop the sign-out. This is how an unreadable entry can be removed;
    // the website is then not told, as there is no token to send.
    std::optional<Session> session = stored ? std::move(*stored) : std::nullopt;
    auto deleted = co_await delete_website_session(state, account);
    // While the entry could not be deleted, the website session is left alone too, so the stored
    // token is not ended behind its back.
    if (!deleted) co_return std::unexpected(std::move(deleted.error()));
    if (session) co_await sign_out_website_session(state->endpoint, session->token);
    set_notice(*state, account, std::string(kSignedOutText));
    co_return std::string(kSignedOutText);
}

// ------------------------------------------------------------------ restores

void start_website_restore(const State& state, AccountId account, Session session, bool household_asked) {
    if (!is_active_account(*state, account)) return;
    std::string token = random_uuid_v4_text();
    {
        std::lock_guard guard(state->restore_registry.mutex);
        // Looking and registering happen under one lock, so two callers, such as the sync loop and
        // a fresh link, cannot both start a restore for the same account.
        if (state->restore_registry.map.contains(account)) return; // the running restore keeps going
        state->restore_registry.map.emplace(account, token);
    }
    State strong = state->strong();
    if (!strong) return;
    strong->spawner->spawn(run_website_restore(strong, account, std::move(token), std::move(session), household_asked));
}

// Takes the registration away only if it still carries this task's token. After a sign-out and a
// new link, an older run may end while a newer one is registered, and must leave that one in
// place.
Task<void> run_website_restore(State state, AccountId account, std::string token, Session session,
                               bool household_asked) {
    auto result = co_await restore_website_data(state, account, std::move(session), token, household_asked);
    // Says that it ran and when, also when it ends as the one before did.
    std::string text = restore_notice(state->wall_clock(), result.has_value(),
                                      result ? std::move(*result) : std::move(result.error().message));
    bool removed = false;
    {
        std::lock_guard guard(state->restore_registry.mutex);
        auto found = state->restore_registry.map.find(account);
        if (found != state->restore_registry.map.end() && found->second == token) {
            state->restore_registry.map.erase(found);
            removed = true;
        }
    }
    // The notice is set after the registry mutex has been released, so the two mutexes are not
    // nested.
    if (removed) set_notice(*state, account, std::move(text)); // a cancelled restore shows nothing
}

Task<ServiceResult<std::string>> restore_website_data(State state, AccountId account, Session session,
                                                      std::string token, bool household_asked) {
    // One lock for the whole module, so restores of different accounts run one after another. It
    // is held until the function returns, including the awaited restore_snapshot at the end.
    AsyncPermit::Held restoring = co_await state->restore_lock.acquire();
    // The wait for the lock can be long; a restore cancelled in the meantime stops before it
    // downloads anything.
    if (auto current = restore_is_current(*state, account, token); !current) co_return std::unexpected(current.error());

    auto snapshot = co_await fetch_website_snapshot(state->endpoint, session.token);
    if (snapshot) note_website_answered(*state, account);
    else note_website_failure(*state, account, snapshot.error());
    if (!snapshot) {
        const auto status = snapshot.error().status_code();
        if (status && (*status == 401 || *status == 403)) {
            // The website refused the token: forget it, unless a newer session replaced it meanwhile.
            AsyncPermit::Held held = co_await state->session_lock.acquire();
            // Waiting for the session lock is another chance to be cancelled. In that case the
            // stored entry is left alone and the website's error is still returned.
            if (restore_is_current(*state, account, token)) {
                auto stored = co_await load_website_session(state, account);
                if (!stored) co_return std::unexpected(std::move(stored.error()));
                // Only the refused token is forgotten. If the entry now holds a different one, it
                // belongs to a newer link and stays.
                if (*stored && (*stored)->token == session.token) {
                    auto deleted = co_await delete_website_session(state, account);
                    if (!deleted) co_return std::unexpected(std::move(deleted.error()));
                }
            }
        }
        co_return std::unexpected(website_error_text(snapshot.error()));
    }
    // Checked again after the download, before any of the snapshot is handed on for restoring.
    if (auto current = restore_is_current(*state, account, token); !current) co_return std::unexpected(current.error());

    if (!state->restore_snapshot)
        co_return std::unexpected(account_error("Restoring website data isn't available in this build.",
                                                ServiceErrorKind::Failed));
    RestoreRun run;
    run.state = state;
    run.account = account;
    // Moved only now, since the checks above still compare the token with the registry.
    run.token = std::move(token);
    run.session = std::move(session);
    run.snapshot = std::move(*snapshot);
    run.household_asked = household_asked;
    co_return co_await state->restore_snapshot(std::move(run));
}

// Turns both ways of losing a restore into one error: the account is no longer active or the
// module stopped, or the registration was erased or replaced. The identity is asked before the
// registry mutex is taken, so no foreign call runs under it.
ServiceResult<void> restore_is_current(WebsiteAccountState& state, AccountId account, std::string_view token) {
    bool registered = false;
    if (is_active_account(state, account)) {
        std::lock_guard guard(state.restore_registry.mutex);
        auto found = state.restore_registry.map.find(account);
        registered = found != state.restore_registry.map.end() && found->second == token;
    }
    if (!registered) return std::unexpected(restore_cancelled_error());
    return {};
}

Task<void> restore_if_linked(State state, AccountId account) {
    auto stored = co_await load_website_session(state, account);
    // Leaves household_asked at false, as nobody pressed anything for this restore.
    if (stored && *stored) start_website_restore(state, account, std::move(**stored));
}

} // namespace nortavine::norta_account
