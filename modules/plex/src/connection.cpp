// The shared state, the credential entries, and the Plex card with its PIN sign-in.
#include "plex_client.hpp"

#include "nortavine/passwords/random.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>

namespace nortavine::plex {

namespace {

constexpr std::string_view kCardTitle = "Plex";

ServiceError task_failed(const std::string& reason) {
    return make_service_error(ServiceErrorKind::Failed, "credential task failed: " + reason);
}

} // namespace

PlexService::PlexService(Endpoints endpoints, std::shared_ptr<CredentialStore> credentials, SignInClock clock,
                         std::shared_ptr<Spawner> spawner)
    : endpoints_(std::move(endpoints)), credentials_(std::move(credentials)), clock_(std::move(clock)),
      spawner_(std::move(spawner)) {}

bool PlexService::first_watched(const std::string& key) {
    std::lock_guard lock(watched_mutex_);
    return watched_keys_.insert(key).second;
}

std::optional<std::string> session_entry_name(const IdentityState& identity) {
    auto account = identity.account_id();
    if (!account) return std::nullopt;
    return "plex:" + fmt_account_id(*account);
}

std::string new_client_id() { return random_uuid_v4_text(); }

Task<std::optional<Session>> load_plex_session(Service service, IdentityState identity) {
    auto entry = session_entry_name(identity);
    if (!entry) co_return std::nullopt;
    CredentialStore* store = service->credentials();
    if (store == nullptr) co_return std::nullopt;
    auto work = [store, &entry]() -> std::optional<std::string> {
        auto read = store->read(*entry);
        if (!read) return std::nullopt;
        return std::move(*read);
    };
    auto text = co_await service->runtime().run_blocking(std::move(work));
    if (!text || !*text) co_return std::nullopt;
    co_return read_session(**text);
}

Task<std::string> load_plex_client_id(Service service) {
    CredentialStore* store = service->credentials();
    if (store != nullptr) {
        auto look = [store]() -> std::optional<std::string> {
            auto read = store->read(kClientIdEntry);
            if (!read) return std::nullopt;
            return std::move(*read);
        };
        auto found = co_await service->runtime().run_blocking(std::move(look));
        if (found && *found) co_return std::move(**found);
    }
    std::string made = new_client_id();
    if (store != nullptr) {
        auto keep = [store, &made] { (void)store->write(kClientIdEntry, made); };
        (void)co_await service->runtime().run_blocking(std::move(keep));
    }
    co_return made;
}

Task<JsonReply> plex_get_json(Service service, Session session, std::string path, JsonReplyBounds bounds) {
    const std::string client_id = co_await load_plex_client_id(service);
    std::string address = plex_server_address(session, path);
    auto headers = plex_request_headers(client_id, session.server_token);
    co_return co_await plex_fetch(std::move(address), std::move(headers), bounds);
}

Task<ServiceResult<std::string>> plex_resolve(Service service, IdentityState identity, std::string reference) {
    // A reference that is not one of ours is refused before any credential is read.
    if (!read_plex_reference(reference)) co_return std::unexpected(make_request_error("Unknown Plex address."));
    auto session = co_await load_plex_session(service, identity);
    if (!session)
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, "Plex isn't connected."));
    co_return plex_resolved_address(*session, reference);
}

Task<ServiceResult<ConnectionCard>> plex_card(Service service, IdentityState identity) {
    const std::string link = without_scheme(service->endpoints().link_page);
    ConnectionCard card;
    card.title = std::string(kCardTitle);
    card.description =
        "Browse your Plex libraries and play server files directly. Press Connect, then enter the code at " + link +
        ". Nortavine uses the first server it can reach.";
    auto entry = session_entry_name(identity);
    if (!entry) {
        card.status = "Sign in to Nortavine to connect Plex.";
        co_return card;
    }
    auto session = co_await load_plex_session(service, identity);
    if (auto pending = service->pending_sign_ins().get(*entry))
        card.sign_in = DeviceSignIn{pending->verification_url, pending->user_code};
    if (session) {
        card.status = "Connected to " + session->server_name;
        card.actions.push_back(CardAction{"disconnect", "Disconnect", false});
        card.connected = true;
    } else if (card.sign_in) {
        card.status = "Waiting for you to enter the code at " + link + "\u2026";
        card.actions.push_back(CardAction{"cancel", "Cancel", false});
    } else {
        card.status = "Not connected";
        card.actions.push_back(CardAction{"connect", "Connect", true});
    }
    co_return card;
}

namespace {

Task<ServiceResult<std::string>> connect(Service service, IdentityState identity, std::string entry) {
    const std::string client_id = co_await load_plex_client_id(service);
    std::string address = service->endpoints().account_base + "/pins";
    auto headers = plex_request_headers(client_id, std::nullopt);
    auto reply = co_await plex_post_empty(std::move(address), std::move(headers));
    if (!reply) co_return std::unexpected(service_error_from_network(std::move(reply.error())));
    auto pin = read_pin(*reply);
    if (!pin) co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "Unexpected reply from Plex."));
    PendingSignIn pending;
    pending.verification_url = service->endpoints().link_page;
    pending.user_code = std::move(pin->code);
    pending.deadline = service->clock().now() + kPinLifetime;
    service->pending_sign_ins().put(entry, pending);
    service->spawn(plex_sign_in_task(service, std::move(identity), pin->id, std::move(pending)));
    co_return std::string();
}

Task<ServiceResult<std::string>> disconnect(Service service, std::string entry) {
    CredentialStore* store = service->credentials();
    if (store == nullptr) co_return std::unexpected(credential_error_for_user(CredentialError{"no credential store"}));
    auto erase = [store, &entry] { return store->remove(entry); };
    auto removed = co_await service->runtime().run_blocking(std::move(erase));
    if (!removed) co_return std::unexpected(task_failed(removed.error()));
    if (!*removed) co_return std::unexpected(credential_error_for_user(removed->error()));
    co_return std::string("Plex disconnected.");
}

// Whether the sign-in `mine` is still the account's pending one: not cancelled, not replaced.
bool still_wanted(PlexService& service, const std::string& entry, const PendingSignIn& mine) {
    return service.pending_sign_ins().get(entry) == mine;
}

// The first server, in listed order, one of whose connections answers its identity probe, with
// the first of its connections that answered, as a session. Each probe carries the server's
// token, so the connections are probed one at a time in probe order: an address is asked only
// when every address before it failed, and a later one never gets the token once an earlier
// one answered. Stops without a session as soon as the sign-in is no longer wanted.
Task<std::optional<Session>> first_reachable(Service service, std::string entry, PendingSignIn mine,
                                             std::string client_id, std::vector<ServerCandidate> servers,
                                             std::string account_token) {
    for (auto& server : servers) {
        for (const auto& uri : server.uris) {
            if (!still_wanted(*service, entry, mine)) co_return std::nullopt;
            std::string address = uri + "/identity";
            auto headers = plex_request_headers(client_id, server.token);
            auto answer = co_await plex_fetch(std::move(address), std::move(headers));
            if (!answer) continue;
            std::string chosen = without_trailing_slashes(uri);
            std::string id = server.id.empty() ? plex_server_key(chosen) : server.id;
            co_return Session{account_token, std::move(server.name), std::move(chosen), std::move(server.token),
                              std::move(id)};
        }
    }
    co_return std::nullopt;
}

// The sign-in after the check of the pending entry: polls, then finds the server and stores it.
Task<void> complete_sign_in(Service service, std::string entry, std::uint64_t pin, PendingSignIn mine) {
    const std::string client_id = co_await load_plex_client_id(service);
    std::optional<std::string> token;
    while (!token) {
        co_await service->clock().sleep(std::chrono::duration_cast<std::chrono::milliseconds>(kPollInterval));
        if (!service->pending_sign_ins().current(entry, mine, service->clock().now())) co_return;
        std::string address = service->endpoints().account_base + "/pins/" + std::to_string(pin);
        auto headers = plex_request_headers(client_id, std::nullopt);
        auto polled = co_await plex_fetch(std::move(address), std::move(headers));
        if (!polled) co_return;
        token = read_auth_token(*polled);
    }
    // Cancelled or replaced while the last poll was on its way: the user no longer wants this one.
    if (!service->pending_sign_ins().current(entry, mine, service->clock().now())) co_return;
    std::string address = service->endpoints().account_base + "/resources?includeHttps=1&includeRelay=1";
    auto headers = plex_request_headers(client_id, *token);
    auto resources = co_await plex_fetch(std::move(address), std::move(headers));
    if (!resources) co_return;
    auto servers = read_servers(*resources, *token);
    if (!servers) co_return;
    // Cancelled or replaced while the list was on its way: no server token goes out for it.
    if (!still_wanted(*service, entry, mine)) co_return;
    auto session = co_await first_reachable(service, entry, mine, client_id, std::move(*servers), *token);
    if (!session) co_return;
    // Cancelled or replaced while the servers were probed: nothing is stored.
    if (!still_wanted(*service, entry, mine)) co_return;
    CredentialStore* store = service->credentials();
    if (store == nullptr) co_return;
    std::string text = write_session(*session);
    auto keep = [store, &entry, &text] { (void)store->write(entry, text); };
    (void)co_await service->runtime().run_blocking(std::move(keep));
}

} // namespace

Task<void> plex_sign_in_task(Service service, IdentityState identity, std::uint64_t pin, PendingSignIn mine) {
    auto entry = session_entry_name(identity);
    if (!entry) co_return;
    try {
        co_await complete_sign_in(service, *entry, pin, mine);
    } catch (...) {
        // Stopped with the runtime, or the clock failed: the sign-in is over all the same.
    }
    // A newer sign-in of the scope is its own task's to end.
    service->pending_sign_ins().remove_if_current(*entry, mine);
}

Task<ServiceResult<std::string>> plex_connection_action(Service service, IdentityState identity, std::string action) {
    auto entry = session_entry_name(identity);
    if (action == "cancel") {
        if (entry) service->pending_sign_ins().remove(*entry);
        co_return std::string("Plex sign-in cancelled.");
    }
    if (action == "connect") {
        if (!entry) co_return std::unexpected(make_request_error("Sign in to Nortavine first."));
        co_return co_await connect(service, std::move(identity), std::move(*entry));
    }
    if (action == "disconnect") {
        if (!entry) co_return std::unexpected(make_request_error("Not signed in."));
        co_return co_await disconnect(service, std::move(*entry));
    }
    co_return std::unexpected(make_request_error("Unknown action."));
}

} // namespace nortavine::plex
