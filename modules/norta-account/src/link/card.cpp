/*
 * Builds the website account card from the saved session, a pending link attempt and the work
 * under way, and carries out the card's actions. The shared state keeps separate maps for checks,
 * restores and link attempts, each read under its own mutex. Actions wait for one permit and run
 * one at a time, but building a card does not take it, so the card can show an action still in
 * progress. Notices carry the outcome of an earlier step to a later card.
 */
#include "link/card.hpp"

#include "link/linking.hpp"

#include <optional>
#include <utility>

namespace nortavine::norta_account {

namespace {

// `main` is set for one button per card at most: restore when linked, connect when not.
CardAction action(std::string_view id, std::string_view label, bool main = false) {
    return CardAction{std::string(id), std::string(label), main};
}

std::string card_description(const WebsiteEndpoint& endpoint) {
    return "Link this local account to " + endpoint.host_name +
           "/account/ without entering a website password on the TV. Codes expire after ten minutes. Linking "
           "restores compatible profiles, settings, add-ons, library and progress from the website. Signing out "
           "preserves local data.";
}

// Marks the account's connection check as under way for as long as it lives.
class CheckUnderWay {
public:
    // Counts instead of setting a flag, since several checks of one account may wait for their
    // turn. With two waiting the count is 2, and the first to finish leaves 1, so the card still
    // says checking.
    CheckUnderWay(State state, AccountId account) : state_(std::move(state)), account_(account) {
        std::lock_guard guard(state_->checking.mutex);
        ++state_->checking.map[account_];
    }
    // A copy would lower the count a second time without having raised it.
    CheckUnderWay(const CheckUnderWay&) = delete;
    CheckUnderWay& operator=(const CheckUnderWay&) = delete;
    ~CheckUnderWay() {
        std::lock_guard guard(state_->checking.mutex);
        auto found = state_->checking.map.find(account_);
        // The entry goes when the count reaches zero, because `check_under_way` tests only whether
        // the account is in the map.
        if (found != state_->checking.map.end() && --found->second <= 0) state_->checking.map.erase(found);
    }

private:
    State state_;
    AccountId account_;
};

bool check_under_way(WebsiteAccountState& state, AccountId account) {
    std::lock_guard guard(state.checking.mutex);
    return state.checking.map.contains(account);
}

// Returns once the restore has been started, not when it is done; the card follows the rest
// through the restore registry.
Task<ServiceResult<std::string>> restore_action(State state, AccountId account) {
    auto stored = co_await load_website_session(state, account);
    if (!stored) co_return std::unexpected(std::move(stored.error()));
    // Loading worked but no session is saved, which is a different answer from the load error
    // above.
    if (!*stored) co_return std::unexpected(account_error(kLinkFirstText));
    start_website_restore(state, account, std::move(**stored), true);
    co_return std::string(kRestoreStartedText);
}

} // namespace

Task<ServiceResult<ConnectionCard>> website_account_card(State state, IdentityState identity) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(ServiceError{std::string(kNoAccountText), false, ServiceErrorKind::NotFound});
    if (!is_active_account(*state, *account))
        co_return std::unexpected(ServiceError{std::string(kInactiveAccountText), false, ServiceErrorKind::NotFound});

    bool restoring = false;
    {
        // The block ends the lock before the coroutine waits below; a mutex must not stay held
        // across a `co_await`.
        std::lock_guard guard(state->restore_registry.mutex);
        restoring = state->restore_registry.map.contains(*account);
    }
    const bool checking = check_under_way(*state, *account);
    auto loaded = co_await load_website_session(state, *account);
    // Stays empty both when nothing is saved and when loading failed. A failure is left as a
    // notice, which the unlinked card shows as its status if no code is pending.
    std::optional<Session> session;
    if (loaded) session = std::move(*loaded);
    else set_notice(*state, *account, loaded.error().message);
    std::optional<DeviceSignIn> pending;
    {
        std::lock_guard guard(state->link_attempts.mutex);
        // Address and code are copied under the lock, as the attempt may be erased once it is
        // released.
        if (auto found = state->link_attempts.map.find(*account); found != state->link_attempts.map.end())
            pending = DeviceSignIn{found->second.link_address, found->second.code};
    }

    ConnectionCard card;
    card.title = std::string(kCardTitle);
    card.description = card_description(state->endpoint);
    card.sign_in = pending;
    // A saved session decides the text and the buttons even while a link attempt is pending; that
    // attempt then shows only in `sign_in` and `waiting`.
    if (session) {
        std::string tail;
        // A check the household just asked for says so at once: a website that does not answer
        // keeps it waiting for a while.
        if (checking) tail = std::string(kCheckingText) + " " + state->endpoint.host_name + "\u2026";
        else if (restoring) tail = std::string(kRestoringText);
        else tail = notice_of(*state, *account).value_or(std::string());
        card.status = "Signed in as " + session->user.email + ". " + tail;
        card.actions = {action("restore", "Restore website data", true), action("check", "Check connection"),
                        action("disconnect", "Sign out of website")};
        // Linked, but no badge of a connection the card's own line says it cannot make.
        card.connected = !website_unreachable(*state, *account);
        card.waiting = pending.has_value() || restoring || checking;
    } else if (pending) {
        card.status = "Open " + state->endpoint.host_name +
                      "/account/ on your phone or computer, sign in, choose Link a TV and enter this code.";
        card.actions = {action("cancel", "Cancel linking")};
        card.waiting = true;
    } else {
        // Reached with neither session nor code, so the last notice, such as "Linking cancelled.",
        // takes the place of "Not linked".
        card.status = notice_of(*state, *account).value_or("Not linked");
        card.actions = {action("connect", "Link TV", true), action("disconnect", "Clear saved website login")};
        card.waiting = restoring;
    }
    co_return card;
}

ServiceResult<std::string> website_account_submit() { return std::unexpected(account_error(kUseLinkTvText)); }

Task<ServiceResult<std::string>> website_account_action(State state, IdentityState identity, std::string action_id) {
    const auto account = identity.account_id();
    if (!account) co_return std::unexpected(account_error(kNoAccountText));
    if (!is_active_account(*state, *account)) co_return std::unexpected(account_error(kInactiveAccountText));

    // Marked before the wait for the other card actions, so the card says it at once.
    std::optional<CheckUnderWay> under_way;
    if (action_id == "check") under_way.emplace(state, *account);
    // Held until this coroutine returns, so it covers the whole of the awaited action. For a
    // restore that means only its start.
    AsyncPermit::Held held = co_await state->session_lock.acquire();
    if (action_id == "check") co_return co_await check_website_session(state, *account);
    if (action_id == "connect") co_return co_await start_website_link(state, *account);
    if (action_id == "restore") co_return co_await restore_action(state, *account);
    if (action_id == "disconnect") co_return co_await sign_out_website(state, *account);
    if (action_id == "cancel") {
        {
            std::lock_guard guard(state->link_attempts.mutex);
            // Erasing is harmless when no attempt is pending, and the reply is the same. The next
            // card then has no code to show.
            state->link_attempts.map.erase(*account);
        }
        set_notice(*state, *account, "Linking cancelled.");
        co_return std::string("Linking cancelled.");
    }
    // An unknown id is turned down only here, after waiting for the permit like the others.
    co_return std::unexpected(account_error("Unknown website account action."));
}

} // namespace nortavine::norta_account
