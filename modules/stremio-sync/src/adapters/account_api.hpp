// The account API: the three requests (login, logout, add-on collection), their reply
// envelopes read strictly, the one rule that turns an envelope into its payload or an error,
// and the add-on manifest each collection entry carries.
#pragma once

#include "nortavine/addons/records.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/service.hpp"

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

// The whole body read as one envelope, strictly (any fault fails the whole reply and is the
// network layer's decode error), then its payload when there is one (an error beside it is
// ignored); otherwise the error's meaning: code 1 session expired, 2 and 3 bad credentials,
// anything else (0 when missing) the error's message, and "empty reply" when there is neither.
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
