/*
 * Holds pending sign-ins in a mutex-guarded table keyed by entry, supplies the steady clock and
 * timer sleep, and decides whether an identity may change shared settings. A caller can keep the
 * copy it put or got and later pass it to current or remove_if_current, which compare it with the
 * stored one, so a sign-in replaced by a differing one no longer counts as current.
 */
#include "nortavine/host/sign_in.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/host/registry.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

namespace nortavine {

void PendingSignIns::put(const std::string& entry, PendingSignIn sign_in) {
    std::lock_guard lock(mutex_);
    // A second put for the same entry replaces the first, deadline included.
    entries_.insert_or_assign(entry, std::move(sign_in));
}

std::optional<PendingSignIn> PendingSignIns::get(std::string_view entry) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(entry);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

bool PendingSignIns::remove(std::string_view entry) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(entry);
    if (found == entries_.end()) return false;
    entries_.erase(found);
    return true;
}

bool PendingSignIns::current(std::string_view entry, const PendingSignIn& mine,
                             std::chrono::steady_clock::time_point now) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(entry);
    // The deadline itself is already too late: the comparison is strict.
    return found != entries_.end() && found->second == mine && now < found->second.deadline;
}

// Comparing and erasing under one lock keeps a put from slipping in between and losing its new
// sign-in.
bool PendingSignIns::remove_if_current(std::string_view entry, const PendingSignIn& mine) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(entry);
    if (found == entries_.end() || !(found->second == mine)) return false;
    entries_.erase(found);
    return true;
}

namespace {

Task<void> sleep_on_timer(std::chrono::milliseconds delay) {
    asio::steady_timer timer(co_await asio::this_coro::executor, delay);
    co_await timer.async_wait(asio::use_awaitable);
}

} // namespace

SignInClock SignInClock::system() {
    return SignInClock{[] { return std::chrono::steady_clock::now(); }, &sleep_on_timer};
}

Task<bool> may_change_shared_settings(CapabilityReader capabilities, IdentityState identity) {
    auto found = require_service(capabilities, capability_accounts());
    if (!found) co_return true; // no accounts at all: nobody is master
    // This local shared_ptr keeps the service alive across both awaits below.
    std::shared_ptr<AccountsService> accounts = std::move(*found);
    if (auto account = identity.account_id()) {
        auto listed = co_await accounts->list_accounts();
        if (listed.is_ready())
            for (const auto& summary : listed.value())
                if (summary.id == *account && summary.master) co_return true;
    }
    // Reached by anonymous identities, non-master accounts and when the account list is not ready.
    co_return co_await accounts->settings_unlocked();
}

} // namespace nortavine
