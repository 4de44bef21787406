// Test helpers: a scripted Jellyfin/Emby server on 127.0.0.1 and the media-server module
// started by a real host.
#pragma once

#include "operations.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"

#include "credential_checks.hpp"
#include "fake_jellyfin_server.hpp"
#include "log_capture.hpp"
#include "scripted_server.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::testing_support {
class HostedModule;
}

namespace nortavine::media_server_testing {

using media_server::Session;
using testing_support::LogCapture;
using testing_support::SwitchableStore;
using testing_support::unreachable_address;

using testing_support::SeenRequest;

// Jellyfin/Emby on 127.0.0.1, answering GET and POST from a table: first by method and exact
// target ("GET /a?b=1"), then by method and path ("POST /a").
class FakeServer : public testing_support::ScriptedServer {
public:
    // `route` is "GET /path" or "GET /path?query"; an empty body is sent with no content type.
    void serve(std::string route, std::string body, int status = 200) {
        std::string type = body.empty() ? std::string() : std::string("application/json");
        ScriptedServer::serve(std::move(route), testing_support::ScriptedReply{status, std::move(body), std::move(type)});
    }
};

AccountId first_account();
AccountId second_account();
IdentityState first();
IdentityState first_profile(std::uint64_t n = 1);
IdentityState second();

inline constexpr std::string_view kToken = "tok3n5ecret";
inline constexpr std::string_view kUserId = "u1";

// A session as sign-in would store it, pointing at `server`.
Session session_for(std::string server);

// The module in a host over the build's composition, with a credential store that can fail.
class Harness {
public:
    Harness();
    ~Harness();

    std::shared_ptr<ConnectionService> connection() const;
    std::shared_ptr<CatalogSourceService> catalogs() const;
    std::shared_ptr<SourceProviderService> sources() const;
    std::shared_ptr<AddressAccessService> access() const;
    void publish(const HostEvent& event) const;
    // The module's operations, for calling the inner steps directly on the same store.
    media_server::Env env() const;

    void store_session(const AccountId& account, const Session& session) const;
    std::optional<std::string> stored(std::string_view entry) const;

    // Runs a task on the host's runtime and waits for its result.
    template <class T>
    T run(Task<T> task) const {
        return wait_for_task(runtime(), std::move(task));
    }
    RuntimeHandle runtime() const;

    // Shorthands over the services.
    ServiceResult<ConnectionCard> card(const IdentityState& identity) const;
    ServiceResult<std::string> submit(const IdentityState& identity, FieldValues values) const;
    ServiceResult<std::string> action(const IdentityState& identity, std::string id) const;
    // AddressAccessJellyfin@1's address for `reference`.
    ServiceResult<std::string> resolve(const IdentityState& identity, std::string reference) const;
    // A GET of `address` on the shared HTTP client, as the player or the picture loader makes
    // it: the body, or the error's text.
    std::expected<std::string, std::string> fetch(std::string address) const;

    std::shared_ptr<SwitchableStore> credentials = std::make_shared<SwitchableStore>();

private:
    std::unique_ptr<testing_support::HostedModule> hosted_;
};

// media_server::item_ref of the item given as JSON text.
std::optional<MediaRef> item_ref_of(const std::string& server, std::string_view item);

// Every field of a record in one text, and the secrets found in a text.
using testing_support::record_text;
using testing_support::secrets_in;

// The fields of the card's form.
FieldValues form(std::string server, std::string username, std::string password);

} // namespace nortavine::media_server_testing
