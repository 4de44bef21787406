#include "link/card.hpp"

#include "link/linking.hpp"

#include <optional>
#include <utility>

namespace nortavine::norta_account {

namespace {

CardAction action(std::string_view id, std::string_view label, bool main = false) {
    return CardAction{std::string(id), std::string(label), main};
}

std::string card_description(const WebsiteEndpoint& endpoint) {
    return "Link this local account to " + endpoint.host_name +
           "/account/ without entering a website password on the TV. Codes expire after ten minutes. Linking "
           "restores compatible profiles, settings, add-ons, library and progress from the website. Signing out "
           "preserves local data.";
}

Task<ServiceResult<std::string>> restore_action(State state, AccountId account) {
    auto stored = co_await load_website_session(state, account);
    if (!stored) co_return std::unexpected(std::move(stored.error()));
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
        std::lock_guard guard(state->restore_registry.mutex);
        restoring = state->restore_registry.map.contains(*account);
    }
    auto loaded = co_await load_website_session(state, *account);
    std::optional<Session> session;
    if (loaded) session = std::move(*loaded);
    else set_notice(*state, *account, loaded.error().message);
    std::optional<DeviceSignIn> pending;
    {
        std::lock_guard guard(state->link_attempts.mutex);
        if (auto found = state->link_attempts.map.find(*account); found != state->link_attempts.map.end())
            pending = DeviceSignIn{found->second.link_address, found->second.code};
    }

    ConnectionCard card;
    card.title = std::string(kCardTitle);
    card.description = card_description(state->endpoint);
    card.sign_in = pending;
    if (session) {
        std::string tail;
        if (restoring) tail = std::string(kRestoringText);
        else tail = notice_of(*state, *account).value_or(std::string());
        card.status = "Signed in as " + session->user.email + ". " + tail;
        card.actions = {action("restore", "Restore website data", true), action("check", "Check connection"),
                        action("disconnect", "Sign out of website")};
        // Linked, but no badge of a connection the card's own line says it cannot make.
        card.connected = !website_unreachable(*state, *account);
        card.waiting = pending.has_value() || restoring;
    } else if (pending) {
        card.status = "Open " + state->endpoint.host_name +
                      "/account/ on your phone or computer, sign in, choose Link a TV and enter this code.";
        card.actions = {action("cancel", "Cancel linking")};
        card.waiting = true;
    } else {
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

    AsyncPermit::Held held = co_await state->session_lock.acquire();
    if (action_id == "check") co_return co_await check_website_session(state, *account);
    if (action_id == "connect") co_return co_await start_website_link(state, *account);
    if (action_id == "restore") co_return co_await restore_action(state, *account);
    if (action_id == "disconnect") co_return co_await sign_out_website(state, *account);
    if (action_id == "cancel") {
        {
            std::lock_guard guard(state->link_attempts.mutex);
            state->link_attempts.map.erase(*account);
        }
        set_notice(*state, *account, "Linking cancelled.");
        co_return std::string("Linking cancelled.");
    }
    co_return std::unexpected(account_error("Unknown website account action."));
}

} // namespace nortavine::norta_account
