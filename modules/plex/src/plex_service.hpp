// The one object the plex services, the event hook and the sign-in tasks share: where Plex is,
// the credential store, the poller's clock, the spawner, the pending sign-ins and the titles
// already marked watched in this run.
#pragma once

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/host/module.hpp"
#include "nortavine/host/sign_in.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::plex {

inline constexpr std::string_view kAccountAddressVariable = "NORTAVINE_PLEX_ACCOUNT_API";
inline constexpr std::string_view kDefaultAccountAddress = "https://plex.tv";

// The account service: its API base (origin + "/api/v2") and its code-entry page
// (origin + "/link").
struct Endpoints {
    std::string account_base;
    std::string link_page;
};

// The given origin, else the environment variable when set and not empty, else the default.
Endpoints endpoints_from(const std::optional<std::string>& account_address);

// One account's connection, as stored in its credential entry.
struct Session {
    std::string token;        // the account token
    std::string server_name;  // the chosen server's name
    std::string server;       // the chosen connection's address, no trailing '/'
    std::string server_token; // the chosen server's own token
    // What names the server in the references this module hands out: its machine identifier
    // from the resource list, else a key made from `server` (sessions stored before it was
    // kept, servers listed without one). Never a secret.
    std::string server_id;
    friend bool operator==(const Session&, const Session&) = default;
};

inline constexpr std::string_view kClientIdEntry = "plex-client-id";
inline constexpr std::chrono::seconds kPinLifetime{900};
inline constexpr std::chrono::seconds kPollInterval{3};
inline constexpr int kPageSize = 50;

// "plex:" + the account id; none for an anonymous caller.
std::optional<std::string> session_entry_name(const IdentityState& identity);

// A random version-4 UUID as 8-4-4-4-12 lowercase hex digits.
std::string new_client_id();

class PlexService {
public:
    PlexService(Endpoints endpoints, std::shared_ptr<CredentialStore> credentials, SignInClock clock,
                std::shared_ptr<Spawner> spawner);

    const Endpoints& endpoints() const { return endpoints_; }
    const SignInClock& clock() const { return clock_; }
    const RuntimeHandle& runtime() const { return spawner_->runtime(); }
    PendingSignIns& pending_sign_ins() { return pending_; }
    // Runs `task` on the module's spawner; nobody waits for it.
    void spawn(Task<void> task) const { spawner_->spawn(std::move(task)); }
    CredentialStore* credentials() const { return credentials_.get(); }

    // Inserts the key; false when it was there already.
    bool first_watched(const std::string& key);

private:
    Endpoints endpoints_;
    std::shared_ptr<CredentialStore> credentials_;
    SignInClock clock_;
    std::shared_ptr<Spawner> spawner_;
    PendingSignIns pending_;
    std::mutex watched_mutex_;
    std::set<std::string, std::less<>> watched_keys_;
};

using Service = std::shared_ptr<PlexService>;

// ConnectionPlex@1.
Task<ServiceResult<ConnectionCard>> plex_card(Service service, IdentityState identity);
Task<ServiceResult<std::string>> plex_connection_action(Service service, IdentityState identity, std::string action);
// Polls the PIN of the sign-in `mine` until the user entered its code, then stores the first
// reachable server. Stops once a newer sign-in of the scope replaced `mine`, leaving it alone.
Task<void> plex_sign_in_task(Service service, IdentityState identity, std::uint64_t pin, PendingSignIn mine);

// CatalogSourcePlex@1 and SourceProviderPlex@1.
Task<ServiceOutcome<std::vector<CatalogInfo>>> plex_list_sections(Service service, IdentityState identity);
Task<ServiceOutcome<CatalogPage>> plex_library_page(Service service, IdentityState identity,
                                                    CatalogPageRequest request);
Task<ServiceOutcome<std::vector<SourceEntry>>> plex_sources(Service service, IdentityState identity, MediaRef title,
                                                            std::optional<EpisodeRef> episode);

// AddressAccessPlex@1: the address to request now for a reference this module handed out,
// with the server token; NotFound when the account is not connected to that server.
Task<ServiceResult<std::string>> plex_resolve(Service service, IdentityState identity, std::string reference);

// The event hook: on the publisher's thread, only the watched-key check, then a spawned task.
void plex_watched_hook(const Service& service, const HostEvent& event);
Task<void> plex_mark_watched_task(Service service, IdentityState identity, MediaRef media,
                                  std::optional<EpisodeRef> episode);

} // namespace nortavine::plex
