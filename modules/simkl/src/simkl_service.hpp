// The one object every part of the simkl module shares: where Simkl and the poster images are,
// the credential store, the runtime, the sign-ins waiting for their PIN and the titles already
// reported this run. Also the credential entries and the request frame of the Simkl API.
#pragma once

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/host/sign_in.hpp"
#include "nortavine/network/address.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::simkl {

// The API base ("https://api.simkl.com") and the poster origin, both without a trailing '/'.
struct Endpoints {
    std::string api_base;
    std::string poster_base;
};

inline constexpr std::string_view kDefaultApiAddress = "https://api.simkl.com";
inline constexpr std::string_view kDefaultPosterAddress = "https://images.metahub.space";
inline constexpr std::string_view kApiAddressVariable = "NORTAVINE_SIMKL_API";
inline constexpr std::string_view kPosterAddressVariable = "NORTAVINE_POSTER_IMAGES";

// The endpoints from the given addresses, else the environment's, else the public defaults.
Endpoints endpoints_from(const std::optional<std::string>& api_address, const std::optional<std::string>& poster_address);


// The client ID of the user's Simkl app, shared by the whole installation.
inline constexpr std::string_view kClientIdEntry = "simkl-client-id";
// "simkl-token:<account>:<profile or default>"; none for nobody signed in.
std::optional<std::string> simkl_token_entry(const IdentityState& identity);

using SpawnFunction = std::function<void(Task<void>)>;
using Headers = std::vector<std::pair<std::string, std::string>>;

class SimklService : public std::enable_shared_from_this<SimklService> {
public:
    SimklService(Endpoints endpoints, std::shared_ptr<CredentialStore> credentials, RuntimeHandle runtime,
                 SpawnFunction spawn, SignInClock clock, std::shared_ptr<CapabilityReader> capabilities);

    const Endpoints& endpoints() const { return endpoints_; }
    const std::shared_ptr<CredentialStore>& credentials() const { return credentials_; }
    const RuntimeHandle& runtime() const { return runtime_; }
    const SignInClock& clock() const { return clock_; }
    const CapabilityReader& capabilities() const { return *capabilities_; }
    PendingSignIns& pending_sign_ins() { return pending_; }

    // Starts a background task that nobody awaits.
    void spawn(Task<void> task) const { spawn_(std::move(task)); }

    // Remembers a watched key; false when it was remembered already.
    bool remember_marked(std::string key);

private:
    Endpoints endpoints_;
    std::shared_ptr<CredentialStore> credentials_;
    RuntimeHandle runtime_;
    SpawnFunction spawn_;
    SignInClock clock_;
    std::shared_ptr<CapabilityReader> capabilities_;
    PendingSignIns pending_;
    std::mutex marked_mutex_;
    std::unordered_set<std::string> marked_titles_;
};

using Service = std::shared_ptr<SimklService>;

// ---------------------------------------------------------------- credential entries

// The stored text; none when absent, unreadable or when the blocking task failed.
Task<std::optional<std::string>> load_simkl_secret(Service service, std::string name);
Task<std::optional<std::string>> load_simkl_client_id(Service service);
// None for nobody signed in, without touching the store.
Task<std::optional<std::string>> load_simkl_token(Service service, IdentityState identity);
// The client ID and the scope's token, read at once.
struct SimklKeys {
    std::optional<std::string> client_id;
    std::optional<std::string> token;
};
Task<SimklKeys> load_simkl_keys(Service service, IdentityState identity);
// Failures: "credential task failed: " + reason, or "The system credential store isn't
// available."; kind 4, not transient. The store's own text goes to the log only.
Task<ServiceResult<void>> write_simkl_secret(Service service, std::string name, std::string value);
Task<ServiceResult<void>> delete_simkl_secret(Service service, std::string name);
// Writes the token a sign-in received, only while the scope still waits for that sign-in (not
// cancelled, not replaced by a newer one): false when it no longer does. Failures as above.
Task<ServiceResult<bool>> write_simkl_sign_in(Service service, std::string name, std::string token,
                                              PendingSignIn sign_in);

// ---------------------------------------------------------------- requests

// The `simkl-api-key` header, and "Authorization: Bearer <token>" when a token is given.
Headers simkl_headers(const std::string& client_id, const std::string* token = nullptr);
// What is read of a reply: the titles of a list (a row's worth at most, each with its few
// members), or the few members of a sign-in's or a report's answer.
enum class SimklReply : std::uint8_t { Titles, Answer };
// The most titles a list keeps: as many as a row shows.
inline constexpr std::size_t kListMostTitles = 10'000;

// GET or POST base + path, the reply read as its kind is; a network failure as
// service_error_from_network makes it (its text never carries the address).
Task<std::expected<nlohmann::json, ServiceError>> simkl_get(Service service, std::string path, Headers headers,
                                                            SimklReply kind = SimklReply::Answer);
Task<std::expected<nlohmann::json, ServiceError>> simkl_post(Service service, std::string path, Headers headers,
                                                             nlohmann::json body);

// ---------------------------------------------------------------- the card (connection.cpp)

inline constexpr std::string_view kCardDescription =
    "Marks what you finish as watched on Simkl and adds your plan-to-watch and watching lists as rows. "
    "Create an app at simkl.com/settings/developer (redirect URI: urn:ietf:wg:oauth:2.0:oob), paste its client ID, "
    "then Connect. Each Nortavine account and profile connects separately.";

Task<ServiceResult<ConnectionCard>> simkl_card(Service service, IdentityState identity);
Task<ServiceResult<std::string>> save_simkl_client_id(Service service, IdentityState identity,
                                                      std::vector<std::pair<std::string, std::string>> fields);
Task<ServiceResult<std::string>> simkl_action(Service service, IdentityState identity, std::string action);
// The PIN poller of the sign-in `mine`: polls every `interval` seconds (at least 2) while the
// scope's pending entry is still `mine` and lasts, stores the token Simkl hands out, and removes
// the entry when it ends unless a newer sign-in replaced it.
Task<void> poll_simkl_pin(Service service, IdentityState identity, std::string client_id, PendingSignIn mine,
                          std::uint64_t interval);

// ---------------------------------------------------------------- watched and rows (watched.cpp)

// Called on the publisher's thread for every event: memory only, then a spawned report.
void simkl_watched_hook(const Service& service, const HostEvent& event);
Task<void> mark_simkl_watched(Service service, IdentityState identity, MediaRef title, std::optional<EpisodeRef> episode);
// The key under which a title (or episode) counts as reported for a scope.
std::string simkl_watched_key(const MediaId& title, const std::optional<EpisodeRef>& episode,
                              const IdentityState& identity);
// The body of POST /sync/history: the `shows` shape with an episode, else the `movies` shape.
nlohmann::json simkl_watched_report(const MediaRef& title, const std::optional<EpisodeRef>& episode);

Task<ServiceOutcome<std::vector<CatalogInfo>>> simkl_rows(Service service, IdentityState identity);
Task<ServiceOutcome<CatalogPage>> simkl_row_items(Service service, IdentityState identity, CatalogPageRequest request);
// One element of an all-items reply as a title; none when it lacks a valid IMDb id or a title.
std::optional<MediaRef> simkl_item_to_media(const nlohmann::json& element, bool movies, std::string_view poster_base);

} // namespace nortavine::simkl
