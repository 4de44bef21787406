/*
 * Makes the HTTP calls to the account website and turns their outcomes into typed values or a
 * NetworkError. Each coroutine prepares an optional token and an optional JSON body and goes
 * through website_call, which alone checks the endpoint, sends the request and sorts out error
 * statuses. The reply text then goes to a reader, whose failure becomes an "unexpected" error;
 * sign-out is the exception and drops its reply. website_error_text finally turns a NetworkError
 * into the text and kind a service reports.
 */
#include "api/calls.hpp"

#include "nortavine/network/request.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace nortavine::norta_account {

namespace {

// Writes JSON on one line, leaving non-ASCII text as UTF-8. With the replace handler, invalid
// UTF-8 in a string becomes the replacement character; the default handler would throw out of the
// coroutine instead.
std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One call: the request to the route (Bearer when a token is given, a JSON body when one is
// given), the status checked before the body is read, and the body handed back.
Task<std::expected<std::string, NetworkError>> website_call(WebsiteEndpoint endpoint, std::string verb,
                                                            std::string route, std::optional<std::string> token,
                                                            std::optional<std::string> body) {
    // Checked before the request is built, so neither the token nor the body is sent to an
    // endpoint that is not allowed.
    if (!endpoint.allowed)
        co_return std::unexpected(
            NetworkError::connect("the account website must be reached over https (plain http only on this machine)"));
    HttpRequest request(std::move(verb), website_api_address(endpoint, route));
    // An absent body and an empty one differ: the GET calls pass none and get no Content-Type,
    // while sign-out passes "{}" and does.
    if (body) {
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = std::move(*body);
    }
    if (token) request.headers.emplace_back("Authorization", "Bearer " + *token);
    // The website's replies come from the website: a redirect elsewhere is refused, with or
    // without the session.
    request.redirects_within_origin = true;
    auto response = co_await send_http_request(std::move(request));
    if (!response) co_return std::unexpected(std::move(response.error()));
    // Only 400 to 599 count as failures here: a 404 ends with its status and its body is dropped,
    // while a 200 or 204 passes its body on, even an empty one, for the reader to judge.
    if (response->status >= 400 && response->status <= 599)
        co_return std::unexpected(NetworkError::status(response->status));
    co_return std::move(response->body);
}

// The readers report problems as plain text; this wraps that text in a NetworkError, so callers
// handle one error type for transport, status and content alike.
template <class T>
std::expected<T, NetworkError> unexpected_reply(std::expected<T, std::string> read) {
    if (!read) return std::unexpected(NetworkError::unexpected(std::move(read.error())));
    return std::move(*read);
}

} // namespace

Task<std::expected<Pairing, NetworkError>> start_website_pairing(WebsiteEndpoint endpoint) {
    nlohmann::json fields = nlohmann::json::object();
    fields["name"] = std::string(kDeviceName);
    std::optional<std::string> body = compact(fields);
    // Left empty, so no Authorization header is sent: pairing takes place before there is a
    // session token. Polling does the same and identifies itself by the device code in its body.
    std::optional<std::string> token;
    auto reply = co_await website_call(std::move(endpoint), "POST", "/devices/start", std::move(token), std::move(body));
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    co_return unexpected_reply(read_pairing(*reply));
}

Task<std::expected<Poll, NetworkError>> poll_website_pairing(WebsiteEndpoint endpoint, std::string device_code) {
    nlohmann::json fields = nlohmann::json::object();
    fields["deviceCode"] = std::move(device_code);
    std::optional<std::string> body = compact(fields);
    std::optional<std::string> token;
    auto reply = co_await website_call(std::move(endpoint), "POST", "/devices/poll", std::move(token), std::move(body));
    // Error statuses leave here as a NetworkError and never reach read_poll. A 410, for example,
    // becomes the expired-code text in website_error_text.
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    co_return unexpected_reply(read_poll(*reply));
}

Task<std::expected<User, NetworkError>> fetch_website_user(WebsiteEndpoint endpoint, std::string token) {
    std::optional<std::string> bearer = std::move(token);
    std::optional<std::string> body;
    auto reply = co_await website_call(std::move(endpoint), "GET", "/auth/me", std::move(bearer), std::move(body));
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    co_return unexpected_reply(read_me_reply(*reply));
}

Task<void> sign_out_website_session(WebsiteEndpoint endpoint, std::string token) {
    std::optional<std::string> bearer = std::move(token);
    std::optional<std::string> body = std::string("{}");
    auto reply = co_await website_call(std::move(endpoint), "POST", "/auth/logout", std::move(bearer), std::move(body));
    (void)reply; // the caller goes on the same way whether the website answered or not
}

Task<std::expected<Snapshot, NetworkError>> fetch_website_snapshot(WebsiteEndpoint endpoint, std::string token) {
    std::optional<std::string> bearer = std::move(token);
    std::optional<std::string> body;
    // The same route serves both directions: GET reads the snapshot, and POST in
    // upload_website_changes sends changes.
    auto reply = co_await website_call(std::move(endpoint), "GET", "/sync", std::move(bearer), std::move(body));
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    co_return unexpected_reply(read_snapshot(*reply));
}

Task<std::expected<void, NetworkError>> upload_website_changes(WebsiteEndpoint endpoint, std::string token,
                                                               std::vector<Change> changes) {
    std::optional<std::string> bearer = std::move(token);
    // An empty list is not skipped: it is still sent, as {"changes":[]}.
    std::optional<std::string> body = website_changes_body(changes);
    auto reply = co_await website_call(std::move(endpoint), "POST", "/sync", std::move(bearer), std::move(body));
    if (!reply) co_return std::unexpected(std::move(reply.error()));
    // The reply's value is not used, but it must be readable. Otherwise the upload counts as
    // failed even with a success status, and the caller does not take the changes as delivered.
    if (auto any = read_any_value(*reply); !any) co_return std::unexpected(NetworkError::unexpected(std::move(any.error())));
    co_return std::expected<void, NetworkError>{};
}

std::string website_changes_body(const std::vector<Change>& changes) {
    // nlohmann's objects keep their members sorted by name, which is the order the website reads.
    nlohmann::json list = nlohmann::json::array();
    // Changes keep the order of the vector, and two with the same key are both sent. One change
    // with key "k" becomes {"changes":[{"key":"k","modified":...,"value":...}]}.
    for (const Change& change : changes) {
        nlohmann::json item = nlohmann::json::object();
        item["key"] = change.key;
        item["modified"] = change.modified;
        item["value"] = change.value;
        list.push_back(std::move(item));
    }
    nlohmann::json body = nlohmann::json::object();
    body["changes"] = std::move(list);
    return compact(body);
}

ServiceError website_error_text(const NetworkError& error) {
    // The fallback for whatever the branches below do not match, which includes statuses without a
    // text of their own, such as 500.
    std::string_view text = kUnreachableText;
    if (const auto status = error.status_code()) {
        if (*status == 401 || *status == 403) text = kSessionRevokedText;
        else if (*status == 410) text = kCodeExpiredText;
        else if (*status == 429) text = kTooManyRequestsText;
    } else if (error.is_unexpected()) {
        text = kIncompleteReplyText;
    }
    // The kind is Unavailable in every case, a revoked session included, so code that must react
    // to a 401 or 403 has to look at the NetworkError itself, not at this result's kind.
    return ServiceError{std::string(text), true, ServiceErrorKind::Unavailable};
}

} // namespace nortavine::norta_account
