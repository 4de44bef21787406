// ConnectionSimkl@1: the Simkl card, the form that saves the client ID, its four actions and
// the background poller of the PIN sign-in.
#include "simkl_service.hpp"

#include <nlohmann/json.hpp>

#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

namespace nortavine::simkl {

namespace {

using namespace std::chrono_literals;

// Used when Simkl's reply gives no usable expires_in or interval: the sign-in then lapses after
// 900 seconds (15 minutes) and is polled every 5 seconds.
constexpr std::uint64_t kDefaultExpiresIn = 900;
constexpr std::uint64_t kDefaultInterval = 5;
// A reply that asks for 0 or 1 second is raised to 2, so the poller cannot spin or flood Simkl
// with requests.
constexpr std::uint64_t kShortestInterval = 2;
// Longer pauses than a day are cut to a day: no reply should ask for more, and the pause must
// stay within the timer's range.
constexpr std::uint64_t kLongestInterval = 86'400;

// A member that is a JSON integer of 0 or more, else the fallback.
std::uint64_t whole_seconds(const nlohmann::json& reply, std::string_view name, std::uint64_t fallback) {
    // Looking up a name with find is only done on an object, so a reply that is an array or null
    // takes the fallback here.
    if (!reply.is_object()) return fallback;
    auto found = reply.find(name);
    if (found == reply.end()) return fallback;
    // The library stores integers as unsigned or signed, and is_number_integer is true for both,
    // so the unsigned case has to come first: a value above the int64 range would be misread as
    // signed. By example 900 gives 900, while -5, 5.0 and the string "5" each give the fallback.
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer()) {
        const auto value = found->get<std::int64_t>();
        return value >= 0 ? static_cast<std::uint64_t>(value) : fallback;
    }
    return fallback;
}

// now + seconds, or the latest instant the clock can hold when that lies beyond it.
std::chrono::steady_clock::time_point deadline_after(std::chrono::steady_clock::time_point now, std::uint64_t seconds) {
    using Clock = std::chrono::steady_clock;
    // Rounded down to whole seconds, so adding fewer seconds than this cannot overflow the clock.
    // With room for 100 seconds, 99 gives now + 99 s and 100 or more gives the latest instant. The
    // same test keeps the cast to a signed number within range.
    const auto room = std::chrono::duration_cast<std::chrono::seconds>(Clock::time_point::max() - now).count();
    if (room <= 0 || seconds >= static_cast<std::uint64_t>(room)) return Clock::time_point::max();
    return now + std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

// The member when it is a JSON string, else null. The pointer leads into `reply`, so it may be
// used only while that reply lives unchanged.
const nlohmann::json* string_member(const nlohmann::json& reply, std::string_view name) {
    if (!reply.is_object()) return nullptr;
    auto found = reply.find(name);
    if (found == reply.end() || !found->is_string()) return nullptr;
    return &*found;
}


// Starts a PIN sign-in: asks Simkl for a code, records it as the scope's pending sign-in and
// leaves the waiting to poll_simkl_pin. It returns as soon as the code is there, long before the
// user has entered it.
Task<ServiceResult<std::string>> connect(Service service, IdentityState identity, std::string entry) {
    auto client_id = co_await load_simkl_client_id(service);
    if (!client_id) co_return std::unexpected(make_request_error("Save your Simkl client ID first."));

    // The client ID is whatever the user pasted, so it is encoded to stay one query value. The
    // redirect has to match the URI that the card tells the user to give the Simkl app.
    std::string path = "/oauth/pin?client_id=" + percent_encode(*client_id) + "&redirect=urn:ietf:wg:oauth:2.0:oob";
    Headers headers = simkl_headers(*client_id);
    auto reply = co_await simkl_get(service, std::move(path), std::move(headers));
    if (!reply) co_return std::unexpected(std::move(reply.error()));

    // Both pointers lead into `reply`; the texts are copied into `pending` below while it is still
    // alive.
    const nlohmann::json* user_code = string_member(*reply, "user_code");
    const nlohmann::json* verification_url = string_member(*reply, "verification_url");
    // Without a code and an address there is nothing to show the user, so an answer lacking either
    // is treated as a refusal of the client ID.
    if (user_code == nullptr || verification_url == nullptr)
        co_return std::unexpected(make_request_error("Simkl didn't accept the client ID."));
    // These two may be missing or malformed without failing the sign-in, unlike the code and the
    // address.
    const std::uint64_t expires_in = whole_seconds(*reply, "expires_in", kDefaultExpiresIn);
    const std::uint64_t interval = whole_seconds(*reply, "interval", kDefaultInterval);

    // This value also identifies the attempt: the poller and the token write compare it with the
    // entry stored for the scope to see whether the attempt still counts.
    PendingSignIn pending;
    pending.verification_url = verification_url->get<std::string>();
    pending.user_code = user_code->get<std::string>();
    pending.deadline = deadline_after(service->clock().now(), expires_in);
    service->pending_sign_ins().put(entry, pending);

    // The entry was put in place first, because the poller gives up when it doesn't find its own
    // sign-in there. The poller gets its own copies of everything, as this coroutine ends right
    // after the spawn.
    if (auto held = service->weak_from_this().lock())
        held->spawn(poll_simkl_pin(held, std::move(identity), std::move(*client_id), std::move(pending), interval));
    // No message on success: the user sees the code and the address on the card, which simkl_card
    // builds from the pending entry.
    co_return std::string();
}

} // namespace

// Builds the card from the stored secrets and the pending sign-in; it makes no request to Simkl,
// so "Connected" means that a token is stored, not that Simkl still accepts it.
Task<ServiceResult<ConnectionCard>> simkl_card(Service service, IdentityState identity) {
    auto [client_id, token] = co_await load_simkl_keys(service, identity);
    std::optional<PendingSignIn> pending;
    if (auto entry = simkl_token_entry(identity)) pending = service->pending_sign_ins().get(*entry);

    ConnectionCard card;
    card.title = "Simkl";
    card.description = std::string(kCardDescription);
    const CardAction forget{"forget-app", "Remove client ID", false};
    // The order of the cases decides what is shown. A missing client ID comes first, since nothing
    // else works without it, and a stored token wins over a pending sign-in.
    if (!client_id) {
        card.status = "Not set up";
        card.fields.push_back(CardField{"client_id", "Client ID", "", "From your Simkl app", true});
    } else if (identity.is_anonymous()) {
        card.status = "Sign in to Nortavine to connect Simkl.";
        card.actions.push_back(forget);
    } else if (token) {
        card.status = "Connected";
        card.actions.push_back(CardAction{"disconnect", "Disconnect", false});
        card.actions.push_back(forget);
    } else if (pending) {
        card.status = "Waiting for you to enter the code on Simkl\u2026";
        card.actions.push_back(CardAction{"cancel", "Cancel", false});
        card.actions.push_back(forget);
    } else {
        card.status = "Not connected";
        card.actions.push_back(CardAction{"connect", "Connect", true});
        card.actions.push_back(forget);
    }
    // Gives the card the address and the code that connect stored.
    if (pending) card.sign_in = DeviceSignIn{pending->verification_url, pending->user_code};
    card.connected = token.has_value();
    card.waiting = false;
    co_return card;
}

// Trims and stores the client ID. An empty or missing field is refused before the permission is
// asked for, and nothing is written until both checks have passed.
Task<ServiceResult<std::string>> save_simkl_client_id(Service service, IdentityState identity,
                                                      std::vector<std::pair<std::string, std::string>> fields) {
    auto field = std::ranges::find_if(fields, [](const auto& pair) { return pair.first == "client_id"; });
    std::string value;
    if (field != fields.end()) value = std::string(trim_unicode_white_space(field->second));
    if (value.empty()) co_return std::unexpected(make_request_error("Enter the client ID."));
    // The client ID serves every account of the installation.
    const CapabilityReader reader = service->capabilities();
    const bool may_change = co_await may_change_shared_settings(reader, identity);
    if (!may_change) co_return std::unexpected(make_request_error(std::string(kSharedSettingsRefused)));
    std::string name(kClientIdEntry);
    auto written = co_await write_simkl_secret(service, std::move(name), std::move(value));
    if (!written) co_return std::unexpected(std::move(written.error()));
    co_return std::string("Simkl client ID saved. Now press Connect.");
}

// Runs the button whose id simkl_card put on the card; an id added there needs a branch here, or
// it ends as "Unknown action."
Task<ServiceResult<std::string>> simkl_action(Service service, IdentityState identity, std::string action) {
    const std::optional<std::string> entry = simkl_token_entry(identity);
    if (action == "connect") {
        if (!entry) co_return std::unexpected(make_request_error("Sign in to Nortavine first."));
        co_return co_await connect(std::move(service), std::move(identity), *entry);
    }
    if (action == "cancel") {
        // Removing the entry is all it takes: the poller finds its sign-in gone at its next check
        // and stops. Cancelling with nothing pending, or without an account, succeeds too.
        if (entry) service->pending_sign_ins().remove(*entry);
        co_return std::string("Simkl sign-in cancelled.");
    }
    if (action == "disconnect") {
        if (!entry) co_return std::unexpected(make_request_error("Not signed in."));
        // Removes only this scope's token from the local store; no request goes to Simkl, and the
        // shared client ID stays.
        auto removed = co_await delete_simkl_secret(service, *entry);
        if (!removed) co_return std::unexpected(std::move(removed.error()));
        co_return std::string("Simkl disconnected.");
    }
    if (action == "forget-app") {
        // The client ID is shared, so removing it needs the same permission as saving it. The
        // tokens of the accounts are separate entries and are not deleted here.
        const CapabilityReader reader = service->capabilities();
        const bool may_change = co_await may_change_shared_settings(reader, identity);
        if (!may_change) co_return std::unexpected(make_request_error(std::string(kSharedSettingsRefused)));
        std::string name(kClientIdEntry);
        auto removed = co_await delete_simkl_secret(service, std::move(name));
        if (!removed) co_return std::unexpected(std::move(removed.error()));
        co_return std::string("Simkl client ID removed.");
    }
    co_return std::unexpected(make_request_error("Unknown action."));
}

Task<void> poll_simkl_pin(Service service, IdentityState identity, std::string client_id, PendingSignIn mine,
                          std::uint64_t interval) {
    const std::optional<std::string> entry = simkl_token_entry(identity);
    if (!entry) co_return;
    // Clamped before the cast, so the number always fits: 0 becomes 2 seconds, 5 stays 5 and
    // 100,000 becomes 86,400.
    const std::chrono::milliseconds pause =
        std::chrono::seconds(static_cast<std::int64_t>(std::clamp(interval, kShortestInterval, kLongestInterval)));
    while (true) {
        // The pause comes before the first poll as well, since the user needs time to enter the
        // code.
        co_await service->clock().sleep(pause);
        // Cancelled, lapsed, or replaced by a newer sign-in whose own poller carries on.
        if (!service->pending_sign_ins().current(*entry, mine, service->clock().now())) break;
        std::string path = "/oauth/pin/" + percent_encode(mine.user_code) + "?client_id=" + percent_encode(client_id);
        Headers headers = simkl_headers(client_id);
        auto reply = co_await simkl_get(service, std::move(path), std::move(headers));
        if (!reply) break;
        const nlohmann::json* result = string_member(*reply, "result");
        // Any other result, or none, means the code has not been entered yet, and the loop goes on
        // until the deadline or a cancel.
        if (result != nullptr && *result == "OK") {
            // Cancelled or replaced by a newer sign-in while the poll was on its way: nothing is
            // stored (looked at right before the write).
            if (const nlohmann::json* token = string_member(*reply, "access_token")) {
                std::string value = token->get<std::string>();
                std::string name = *entry;
                (void)co_await write_simkl_sign_in(service, std::move(name), std::move(value), mine);
            }
            // "OK" ends the polling whatever came of the token, be it stored, refused by the store
            // or absent from the reply.
            break;
        }
    }
    // Comes after the write, because write_simkl_sign_in stores the token only while this entry is
    // still in place. The entry is compared with `mine`, so that a newer sign-in of the same scope
    // is not removed.
    service->pending_sign_ins().remove_if_current(*entry, mine);
}

} // namespace nortavine::simkl
