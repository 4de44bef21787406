// The website calls: one operation per route and verb, each giving its reply record or a
// NetworkError, and the sentence the user sees for a failed call.
//
// Every call goes through the shared HTTP client (its user agent and time-outs) and only to an
// allowed origin (see WebsiteEndpoint); a call to any other fails before anything is sent. The
// session token travels only in the Authorization header, which the client never carries to
// another origin on a redirect; no error text holds the token or the address.
#pragma once

#include "api/endpoint.hpp"
#include "api/reader.hpp"
#include "api/records.hpp"

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/network/errors.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::norta_account {

// How this TV names itself to the website when it asks for a TV code.
inline constexpr std::string_view kDeviceName = "Nortavine Linux";

// POST /devices/start with {"name": kDeviceName}.
Task<std::expected<Pairing, NetworkError>> start_website_pairing(WebsiteEndpoint endpoint);
// POST /devices/poll with {"deviceCode": device_code}.
Task<std::expected<Poll, NetworkError>> poll_website_pairing(WebsiteEndpoint endpoint, std::string device_code);
// GET /auth/me with the token: the user the token belongs to.
Task<std::expected<User, NetworkError>> fetch_website_user(WebsiteEndpoint endpoint, std::string token);
// POST /auth/logout with the token and {}; whatever happens is dropped.
Task<void> sign_out_website_session(WebsiteEndpoint endpoint, std::string token);
// GET /sync with the token: every record of the website user.
Task<std::expected<Snapshot, NetworkError>> fetch_website_snapshot(WebsiteEndpoint endpoint, std::string token);
// POST /sync with the token and {"changes": [...]}; the reply must be one JSON value.
Task<std::expected<void, NetworkError>> upload_website_changes(WebsiteEndpoint endpoint, std::string token,
                                                               std::vector<Change> changes);

// The upload body: {"changes":[{"key":...,"modified":...,"value":{...}}, ...]}, compact, the
// members of every object in ascending order of their names.
std::string website_changes_body(const std::vector<Change>& changes);

inline constexpr std::string_view kSessionRevokedText = "The website session expired or was revoked. Link this TV again.";
inline constexpr std::string_view kCodeExpiredText = "This TV code expired. Request a new code.";
inline constexpr std::string_view kTooManyRequestsText = "Too many link requests. Wait a few minutes and try again.";
inline constexpr std::string_view kIncompleteReplyText = "The website returned an incomplete response. Please try again.";
inline constexpr std::string_view kUnreachableText =
    "Could not reach the account website. Check your connection and try again.";

// 401/403 revoked session, 410 expired code, 429 too many requests, an unreadable reply
// incomplete, anything else unreachable; always transient, kind Unavailable. The network
// error's own text is not kept.
ServiceError website_error_text(const NetworkError& error);

} // namespace nortavine::norta_account
