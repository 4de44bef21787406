// Test helpers: a scripted Plex (account service and media server in one) on 127.0.0.1, a
// sign-in clock the test moves, and the plex module started by a real host.
#pragma once

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/host/sign_in.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include "credential_checks.hpp"
#include "fake_plex_server.hpp"
#include "fake_sign_in_clock.hpp"
#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {
class HostedModule;
}

namespace nortavine::plex_testing {

using testing_support::LogCapture;
using testing_support::SwitchableStore;
using testing_support::TempDir;
using testing_support::unreachable_address;

using testing_support::SeenRequest;
using FakeClock = testing_support::FakeSignInClock;

// Plex (account service and media server in one) on 127.0.0.1, answering GET and POST by path
// (the query is not matched).
class FakePlex : public testing_support::ScriptedServer {
public:
    FakePlex() : ScriptedServer(8) {}
};

AccountId account_a();
AccountId account_b();
IdentityState account_scope();                   // account A, no profile
IdentityState profile_scope(std::uint64_t low);  // account A with a profile
IdentityState other_account();                   // account B

// The credential entry of account A's session.
std::string session_entry();
// A session JSON text for a server at `server`.
std::string session_text(const std::string& server, std::string_view name = "Home",
                         std::string_view server_token = "server-token-1");

// The plex module started by a real host with the build's composition.
class Harness {
public:
    explicit Harness(const testing_support::ScriptedServer& plex, bool with_store = true);
    explicit Harness(std::string account_address, bool with_store = true);
    ~Harness();

    std::shared_ptr<CatalogSourceService> catalogs() const;
    std::shared_ptr<SourceProviderService> sources() const;
    std::shared_ptr<ConnectionService> connection() const;
    std::shared_ptr<AddressAccessService> access() const;
    bool provides(std::string_view key) const;
    void publish(const HostEvent& event) const;

    // Runs a task on the host's runtime and waits for its result.
    template <class T>
    T run(Task<T> task) const {
        return wait_for_task(runtime(), std::move(task));
    }
    RuntimeHandle runtime() const;

    ConnectionCard card(const IdentityState& identity);
    ServiceResult<std::string> act(const IdentityState& identity, std::string action);
    // AddressAccessPlex@1's address for `reference`.
    ServiceResult<std::string> resolve(const IdentityState& identity, std::string reference);
    // Waits until the card of `identity` satisfies `ready` (checked again every few ms).
    bool card_becomes(const IdentityState& identity, const std::function<bool(const ConnectionCard&)>& ready,
                      std::chrono::milliseconds limit = std::chrono::seconds(10));

    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();
    // Sleeps of the poller stand still: the test moves the clock.
    FakeClock time{FakeClock::Sleeps::StandStill};

private:
    std::unique_ptr<testing_support::HostedModule> hosted_;
};

// The reference the module hands out for `path` on the server at `server` whose session was
// stored without a machine identifier (as session_text writes it).
std::string reference_to(const std::string& server, std::string_view path);

// A GET of `address` on the shared HTTP client, as the player or the picture loader makes it:
// the body, or the error's text.
std::expected<std::string, std::string> fetch(const Harness& harness, std::string address);

// Every field of a record in one text, and the secrets found in a text.
using testing_support::record_text;
using testing_support::secrets_in;

// A movie or series title as the application hands it over.
MediaRef movie(std::string imdb, std::string title);
MediaRef series(std::string imdb, std::string title);

// What a card waited for with card_becomes shows once the sign-in has finished.
inline bool is_connected(const ConnectionCard& card) { return card.connected; }

} // namespace nortavine::plex_testing
