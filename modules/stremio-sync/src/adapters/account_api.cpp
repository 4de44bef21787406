// The one file of the module that talks HTTP and reads the account API's replies.
#include "adapters/account_api.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/network/address.hpp"
#include "nortavine/network/http.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace nortavine::stremio_sync {

namespace {

constexpr std::string_view kDefaultAddress = "https://api.strem.io";
constexpr std::string_view kAddressVariable = "NORTAVINE_STREMIO_API";

// ---------------------------------------------------------------- reply envelopes

struct RemoteError {
    // Stays 0 when the report has no code, which classify_envelope treats as a plain remote error:
    // {"message":"busy"} ends as Remote with the text "busy".
    std::int64_t code = 0;
    std::string message;
};

// Logout answers any JSON value; only its presence counts.
struct AnyPayload {};

// The call's payload under `result`, or the API's failure report under `error`.
template <class Payload>
struct Envelope {
    // Empty both when the key is absent and when its value is null. A logout reply of
    // {"result":null} therefore has no payload, while {"result":false} has one.
    std::optional<Payload> result;
    std::optional<RemoteError> error;
};

// ---------------------------------------------------------------- strict readers

// Fails the reader unless the next value is an object, and opens it.
bool open_record(JsonReader& reader, std::string_view record) {
    const JsonKind kind = reader.peek();
    // Peeking can itself fail on broken JSON. Leaving here keeps that first error instead of
    // covering it with one about the wrong kind.
    if (reader.failed()) return false;
    if (kind != JsonKind::Object) {
        reader.fail(std::string(record) + " must be an object, not " + std::string(json_kind_name(kind)));
        return false;
    }
    return reader.begin_object();
}

// A field of a JSON kind; null is a wrong kind.
bool expect(JsonReader& reader, JsonKind wanted, std::string_view record, std::string_view key) {
    // Only looks at the value; the caller still has to consume it after a true answer.
    const JsonKind kind = reader.peek();
    if (reader.failed()) return false;
    if (kind == wanted) return true;
    reader.fail("field \"" + std::string(key) + "\" of " + std::string(record) + " must be " +
                std::string(json_kind_name(wanted)) + ", not " + std::string(json_kind_name(kind)));
    return false;
}

// Gives an empty string on failure, which looks like a real empty value, so the reader's failed
// state decides and not the text.
std::string read_string(JsonReader& reader, std::string_view record, std::string_view key) {
    if (!expect(reader, JsonKind::String, record, key)) return {};
    return std::string(reader.string());
}

// Says nothing after an earlier failure, because the key loop may have ended before reaching the
// field. If authKey is a number, the report stays about authKey and does not turn into a missing
// "user".
void require(JsonReader& reader, bool seen, std::string_view record, std::string_view key) {
    if (!seen && !reader.failed()) reader.fail("missing field \"" + std::string(key) + "\" in " + std::string(record));
}

// Consumes a null and answers true, or answers false and leaves the value.
bool take_null(JsonReader& reader) {
    if (reader.peek() != JsonKind::Null || reader.failed()) return false;
    reader.null();
    return true;
}

// Neither field is required, but one that is present must have the right kind: a null message
// fails the whole reply instead of counting as absent.
RemoteError decode_remote_error(JsonReader& reader) {
    constexpr std::string_view record = "RemoteError";
    RemoteError out;
    if (!open_record(reader, record)) return out;
    std::string_view key;
    while (reader.next_key(key)) {
        if (key == "code") {
            if (!expect(reader, JsonKind::Number, record, key)) continue;
            const JsonNumber number = reader.number();
            // A fraction such as 2.5, or an integer beyond 64 bits, fails the reply. Rounding it
            // could turn it into one of the codes classify_envelope gives a meaning to.
            const auto code = number.integer ? number.to_int64() : std::nullopt;
            if (!code) {
                reader.fail("field \"code\" of RemoteError must be a 64-bit integer");
                continue;
            }
            out.code = *code;
        } else if (key == "message") {
            out.message = read_string(reader, record, key);
        } else {
            reader.skip();
        }
    }
    return out;
}

// Both authKey and user must be present, yet the email inside user may be missing; `out.email`
// then keeps its initial value. Unknown keys are skipped at both levels, so new fields in the
// reply do no harm.
void decode_payload(JsonReader& reader, LoginResult& out) {
    constexpr std::string_view record = "LoginResult";
    if (!open_record(reader, record)) return;
    bool auth_key = false;
    bool user = false;
    std::string_view key;
    while (reader.next_key(key)) {
        if (key == "authKey") {
            out.auth_key = read_string(reader, record, key);
            auth_key = true;
        } else if (key == "user") {
            user = true;
            if (!open_record(reader, "User")) continue;
            std::string_view inner;
            while (reader.next_key(inner)) {
                if (inner == "email") out.email = read_string(reader, "User", inner);
                else reader.skip();
            }
        } else {
            reader.skip();
        }
    }
    require(reader, auth_key, record, "authKey");
    require(reader, user, record, "user");
}

// Only transportUrl is required. A missing or null manifest leaves the optional empty, and
// read_descriptor_manifest later answers nothing for it.
Descriptor decode_descriptor(JsonReader& reader) {
    constexpr std::string_view record = "Descriptor";
    Descriptor out;
    if (!open_record(reader, record)) return out;
    bool transport = false;
    std::string_view key;
    while (reader.next_key(key)) {
        if (key == "transportUrl") {
            out.transport_url = read_string(reader, record, key);
            transport = true;
        } else if (key == "manifest") {
            // Kept whole as the account stores it; keys repeated inside it are no fault here.
            const JsonDuplicateKeys outer = reader.duplicate_keys();
            reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
            if (take_null(reader)) out.manifest.reset();
            else out.manifest = std::string(reader.raw());
            // Restored after either branch, so the relaxed rule covers the manifest alone and the
            // following fields and descriptors are read under the reader's earlier policy.
            reader.set_duplicate_keys(outer);
        } else {
            reader.skip();
        }
    }
    require(reader, transport, record, "transportUrl");
    return out;
}

// An object without "addons" gives an empty collection, but a null or any other non-array value
// there is an error. One malformed descriptor fails the reader, and with it the whole reply, not
// just its own entry.
void decode_payload(JsonReader& reader, Collection& out) {
    constexpr std::string_view record = "Collection";
    if (!open_record(reader, record)) return;
    std::string_view key;
    while (reader.next_key(key)) {
        if (key != "addons") {
            reader.skip();
            continue;
        }
        // Should the key occur again, the later list replaces the earlier one instead of being
        // appended to it.
        out.addons.clear();
        if (!expect(reader, JsonKind::Array, record, key) || !reader.begin_array()) continue;
        while (reader.next_element()) out.addons.push_back(decode_descriptor(reader));
    }
}

// Takes a value of any shape, which lets read_envelope treat logout like the other calls; the
// overload is picked by the payload type.
void decode_payload(JsonReader& reader, AnyPayload&) { reader.skip(); }

template <class Payload>
std::expected<Envelope<Payload>, JsonError> read_envelope(std::string_view body) {
    return read_json_document(body, [](JsonReader& reader) {
        constexpr std::string_view record = "Envelope";
        Envelope<Payload> out;
        if (!open_record(reader, record)) return out;
        std::string_view key;
        while (reader.next_key(key)) {
            if (key == "result") {
                // Emptied before the null test, so a later null also clears a value read earlier.
                out.result.reset();
                if (take_null(reader)) continue;
                Payload payload{};
                decode_payload(reader, payload);
                out.result = std::move(payload);
            } else if (key == "error") {
                out.error.reset();
                if (take_null(reader)) continue;
                out.error = decode_remote_error(reader);
            } else {
                reader.skip();
            }
        }
        return out;
    });
}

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

ApiError network_failure(NetworkError error) {
    return ApiError{ApiError::Network{service_error_from_network(std::move(error))}};
}

template <class Payload>
std::expected<Payload, ApiError> read_and_classify(std::expected<Envelope<Payload>, JsonError> envelope) {
    // A body that is not the expected JSON is reported as a Network error, not as Remote: Remote
    // is kept for what the API itself said, or for its saying nothing.
    if (!envelope) return std::unexpected(network_failure(NetworkError::unexpected(json_error_text(envelope.error()))));
    return classify_envelope(std::move(*envelope));
}

// Every occurrence of `secret` in `text` cut out (texts of a few characters would cut words).
std::string without_secret(std::string text, std::string_view secret) {
    // This also stops an empty secret, which would match at every position and keep the loop below
    // running forever.
    if (secret.size() < 4) return text;
    // The search goes on from the same position. It still ends, because each round puts the three
    // UTF-8 bytes of "…" in place of at least four, so the text keeps shrinking.
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
        text.replace(at, secret.size(), "…");
    return text;
}

// Writes JSON without whitespace. Invalid UTF-8, for instance in a typed password, becomes the
// replacement character; the library's default handler would throw instead.
std::string compact(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

// ---------------------------------------------------------------- errors

ServiceError service_error_from_api(const ApiError& error, std::string_view session) {
    // Already a ServiceError, built by network_failure, so it is passed on unchanged.
    if (const auto* network = std::get_if<ApiError::Network>(&error.value)) return network->error;
    if (std::holds_alternative<ApiError::BadCredentials>(error.value))
        return make_request_error(std::string(kBadCredentialsText));
    if (std::holds_alternative<ApiError::SessionExpired>(error.value))
        return make_request_error(std::string(kSessionExpiredText));
    // std::get throws on any other alternative, so the three checks above must cover everything
    // except Remote. A new kind of ApiError needs its own branch before this line.
    const auto& remote = std::get<ApiError::Remote>(error.value);
    // The session is cut out first, while the text is still as the API sent it; the addresses are
    // removed from what remains.
    return make_service_error(ServiceErrorKind::Failed,
                              std::string(kRemotePrefix) + log::without_addresses(without_secret(remote.text, session)));
}

// ---------------------------------------------------------------- replies

std::expected<LoginResult, ApiError> login_reply(std::string_view body) {
    return read_and_classify(read_envelope<LoginResult>(body));
}
std::expected<Collection, ApiError> collection_reply(std::string_view body) {
    return read_and_classify(read_envelope<Collection>(body));
}
// Drops the empty payload: the caller learns only whether the API confirmed the logout.
std::expected<void, ApiError> logout_reply(std::string_view body) {
    auto payload = read_and_classify(read_envelope<AnyPayload>(body));
    if (!payload) return std::unexpected(std::move(payload.error()));
    return {};
}

// Any problem, be it no manifest, broken JSON or a breach of the protocol's rules, gives an empty
// result and no error, so one bad add-on need not stop the handling of the others.
std::optional<Manifest> read_descriptor_manifest(const Descriptor& descriptor) {
    if (!descriptor.manifest) return std::nullopt;
    // Taken first as a plain JSON value, where a repeated key keeps its last value, and then
    // read with the add-on protocol's own rules.
    nlohmann::json value = nlohmann::json::parse(*descriptor.manifest, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    // Writing the value out again is what removes repeated keys: {"id":"a","id":"b"} reaches
    // read_manifest as {"id":"b"}.
    auto manifest = read_manifest(compact(value));
    if (!manifest) return std::nullopt;
    return std::move(*manifest);
}

// ---------------------------------------------------------------- requests

std::string login_body(std::string_view email, std::string_view password) {
    nlohmann::json body = nlohmann::json::object();
    body["type"] = "Login";
    body["email"] = std::string(email);
    body["password"] = std::string(password);
    body["facts"] = nlohmann::json::object();
    return compact(body);
}

// The session travels in the body as authKey, as it does in collection_body; post_account_api adds
// no header for it.
std::string logout_body(std::string_view session) {
    nlohmann::json body = nlohmann::json::object();
    body["type"] = "Logout";
    body["authKey"] = std::string(session);
    return compact(body);
}

std::string collection_body(std::string_view session) {
    nlohmann::json body = nlohmann::json::object();
    body["type"] = "AddonCollectionGet";
    body["authKey"] = std::string(session);
    body["update"] = true;
    return compact(body);
}

// The parameters are taken by value because the coroutine can outlive the caller's strings while
// it waits for the reply.
Task<std::expected<std::string, ApiError>> post_account_api(std::string api_base, std::string method,
                                                            std::string body) {
    HttpRequest request("POST", api_base + method);
    request.headers.emplace_back("content-type", "application/json");
    request.body = std::move(body);
    auto response = co_await send_http_request(std::move(request));
    if (!response) co_return std::unexpected(network_failure(std::move(response.error())));
    // For these statuses the body is dropped unread, so an error report inside it never reaches
    // classify_envelope. Any other status hands its body to the caller, and the reply readers
    // judge it.
    if (response->status >= 400 && response->status <= 599)
        co_return std::unexpected(network_failure(NetworkError::status(response->status)));
    co_return std::move(response->body);
}

std::string account_api_base(const std::optional<std::string>& address) {
    // The closing slash is needed, since post_account_api appends the method name directly to this
    // base.
    return service_address(address, kAddressVariable, kDefaultAddress) + "/api/";
}

} // namespace nortavine::stremio_sync
