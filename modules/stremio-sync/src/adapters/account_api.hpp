// The account API: the three requests (login, logout, add-on collection), their reply
// envelopes read strictly, the one rule that turns an envelope into its payload or an error,
// and the add-on manifest each collection entry carries.
#pragma once

#include "nortavine/addons/records.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nortavine::stremio_sync {

// ---------------------------------------------------------------- reply records

struct LoginResult {
    std::string auth_key;
    std::string email; // empty when the reply's user has none
};

// One add-on of the account, as the account stores it.
struct Descriptor {
    std::string transport_url;
    std::optional<std::string> manifest; // the manifest's JSON text, kept unread; none for missing or null
};

struct Collection {
    std::vector<Descriptor> addons; // in the account's order
};

struct RemoteError {
    std::int64_t code = 0;
    std::string message;
};

// Logout answers any JSON value; only its presence counts.
struct AnyPayload {};

template <class Payload>
struct Envelope {
    std::optional<Payload> result;
    std::optional<RemoteError> error;
};

// ---------------------------------------------------------------- errors

struct ApiError {
    // A transport failure, an error status or a reply that does not read, as the network
    // layer words it (never with the request address).
    struct Network {
        ServiceError error;
    };
    struct BadCredentials {};
    struct SessionExpired {};
    struct Remote {
        std::string text;
    };
    std::variant<Network, BadCredentials, SessionExpired, Remote> value;

    bool session_expired() const { return std::holds_alternative<SessionExpired>(value); }
};

inline constexpr std::string_view kBadCredentialsText = "Stremio didn't accept that email and password.";
inline constexpr std::string_view kSessionExpiredText = "Your Stremio session expired. Link the account again.";
inline constexpr std::string_view kRemotePrefix = "Stremio returned an error: ";

// The error the user sees. `session` is the session text the call carried, if any: should the
// service echo it in its own error text, it is cut out, as is any address there.
ServiceError service_error_from_api(const ApiError& error, std::string_view session = {});

// ---------------------------------------------------------------- reading replies

// The whole body as one envelope; any fault fails the whole reply.
std::expected<Envelope<LoginResult>, JsonError> read_login_envelope(std::string_view body);
std::expected<Envelope<Collection>, JsonError> read_collection_envelope(std::string_view body);
std::expected<Envelope<AnyPayload>, JsonError> read_logout_envelope(std::string_view body);

// The payload when there is one (an error beside it is ignored); otherwise the error's
// meaning: code 1 session expired, 2 and 3 bad credentials, anything else (0 when missing)
// the error's message, and "empty reply" when there is neither.
template <class Payload>
std::expected<Payload, ApiError> classify_envelope(Envelope<Payload> envelope) {
    if (envelope.result) return std::move(*envelope.result);
    if (!envelope.error) return std::unexpected(ApiError{ApiError::Remote{"empty reply"}});
    switch (envelope.error->code) {
    case 1: return std::unexpected(ApiError{ApiError::SessionExpired{}});
    case 2:
    case 3: return std::unexpected(ApiError{ApiError::BadCredentials{}});
    default: return std::unexpected(ApiError{ApiError::Remote{std::move(envelope.error->message)}});
    }
}

// Reading and classifying in one step; a reading failure is the network layer's decode error.
std::expected<LoginResult, ApiError> login_reply(std::string_view body);
std::expected<Collection, ApiError> collection_reply(std::string_view body);
std::expected<void, ApiError> logout_reply(std::string_view body);

// The descriptor's manifest read as an add-on manifest; none when it has none or it does not
// read. Keys repeated inside it are no fault: the last one counts.
std::optional<Manifest> read_descriptor_manifest(const Descriptor& descriptor);

// ---------------------------------------------------------------- requests

// Compact JSON, members in name order.
std::string login_body(std::string_view email, std::string_view password);
std::string logout_body(std::string_view session);
std::string collection_body(std::string_view session);

// POSTs the body to `api_base` + method ("login", "logout", "addonCollectionGet") as JSON and
// answers the reply body; a status from 400 to 599 is a Network error before the body is read.
Task<std::expected<std::string, ApiError>> post_account_api(std::string api_base, std::string method,
                                                            std::string body);

// The API base ("<address>/api/"): the given address, else NORTAVINE_STREMIO_API when set and
// not empty, else the public service. A bare host name means https.
std::string account_api_base(const std::optional<std::string>& address);

} // namespace nortavine::stremio_sync
