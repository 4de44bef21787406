#include "client.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/passwords/random.hpp"
#include "nortavine/runtime/gather.hpp"
#include "nortavine/system/credential_store.hpp"
#include "nortavine/text/unicode.hpp"

#include <array>

namespace nortavine::media_server {

namespace {

constexpr std::string_view kCardTitle = "Jellyfin / Emby";
constexpr std::string_view kCardDescription =
    "Browse your media server libraries and play server files directly. Enter the server address and your user "
    "name and password, then press Save. Only the access token is stored, in your system's credential store.";
constexpr std::string_view kDefaultServerName = "Media server";

// A credential call that did not succeed: the store's own error, or a blocking task that
// did not run (its failure text).
struct StoreFailure {
    bool task_failed = false;
    std::string text;
};

ServiceError store_failure_for_user(const StoreFailure& failure) {
    if (failure.task_failed)
        return make_service_error(ServiceErrorKind::Failed, "credential task failed: " + failure.text);
    return credential_error_for_user(CredentialError{failure.text});
}

enum class StoreOp : std::uint8_t { Read, Write, Remove };

// One credential call on the blocking pool: the entry's text for a read, nothing otherwise.
Task<std::expected<std::optional<std::string>, StoreFailure>> store_call(Env env, StoreOp op, std::string name,
                                                                        std::string secret) {
    auto work = [&env, op, &name, &secret]() -> std::expected<std::optional<std::string>, CredentialError> {
        if (!env.credentials) return std::unexpected(CredentialError{"no credential store"});
        if (op == StoreOp::Read) return env.credentials->read(name);
        auto done = op == StoreOp::Write ? env.credentials->write(name, secret) : env.credentials->remove(name);
        if (!done) return std::unexpected(std::move(done.error()));
        return std::optional<std::string>();
    };
    auto ran = co_await env.runtime.run_blocking(std::move(work));
    if (!ran) co_return std::unexpected(StoreFailure{true, std::move(ran.error())});
    if (!*ran) co_return std::unexpected(StoreFailure{false, std::move(ran->error().message)});
    co_return std::move(**ran);
}

Task<std::expected<std::optional<std::string>, StoreFailure>> read_entry(Env env, std::string name) {
    return store_call(std::move(env), StoreOp::Read, std::move(name), {});
}

Task<std::expected<std::optional<std::string>, StoreFailure>> write_entry(Env env, std::string name,
                                                                         std::string secret) {
    return store_call(std::move(env), StoreOp::Write, std::move(name), std::move(secret));
}

Task<std::expected<std::optional<std::string>, StoreFailure>> remove_entry(Env env, std::string name) {
    return store_call(std::move(env), StoreOp::Remove, std::move(name), {});
}

// The value of the first pair named `id`, or "".
std::string_view field(const std::vector<std::pair<std::string, std::string>>& fields, std::string_view id) {
    for (const auto& [name, value] : fields)
        if (name == id) return value;
    return {};
}

ServiceError sign_in_failure(const NetworkError& error) {
    if (error.is_connect() || error.is_timeout())
        return make_service_error(ServiceErrorKind::Unavailable, "Couldn't reach the server. Check the address.");
    if (error.status_code() == 401)
        return make_request_error("The server rejected that user name or password.");
    return service_error_from_network(error);
}

// The server's display name; "Media server" whatever goes wrong.
Task<std::string> public_server_name(std::string server) {
    std::string address = server + "/System/Info/Public";
    HttpHeaders none;
    auto info = co_await fetch_json_with_headers<nlohmann::json>(std::move(address), std::move(none), kAnswerReply);
    if (info)
        if (const std::string* name = string_member(*info, "ServerName")) co_return *name;
    co_return std::string(kDefaultServerName);
}

} // namespace

// ---------------------------------------------------------------- session record

std::string session_json(const Session& session) {
    const std::pair<std::string_view, const std::string*> fields[] = {
        {"server", &session.server}, {"user_id", &session.user_id},         {"user_name", &session.user_name},
        {"token", &session.token},   {"server_name", &session.server_name},
    };
    std::string out = "{";
    for (const auto& [key, value] : fields) {
        if (out.size() > 1) out += ',';
        out.append("\"").append(key).append("\":");
        out += nlohmann::json(*value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    return out + "}";
}

std::optional<Session> parse_session(std::string_view text) {
    auto read = read_json_document(text, [](JsonReader& reader) {
        std::array<std::optional<std::string>, 5> slots;
        constexpr std::array<std::string_view, 5> kKeys = {"server", "user_id", "user_name", "token", "server_name"};
        if (!reader.begin_object()) {
            reader.fail("a session is an object");
            return slots;
        }
        std::string_view key;
        while (reader.next_key(key)) {
            bool known = false;
            for (std::size_t i = 0; i < kKeys.size(); ++i) {
                if (key != kKeys[i]) continue;
                known = true;
                if (reader.peek() != JsonKind::String) {
                    reader.fail("a session field is not a string");
                    break;
                }
                slots[i] = std::string(reader.string());
            }
            if (!known) reader.skip();
        }
        return slots;
    });
    if (!read) return std::nullopt;
    for (const auto& slot : *read)
        if (!slot) return std::nullopt;
    Session session{std::move(*(*read)[0]), std::move(*(*read)[1]), std::move(*(*read)[2]), std::move(*(*read)[3]),
                    std::move(*(*read)[4])};
    if (!header_safe(session.token)) return std::nullopt;
    return session;
}

std::string session_entry_name(const AccountId& account) {
    return std::string(kSessionPrefix) + fmt_account_id(account);
}

bool header_safe(std::string_view text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
    return true;
}

// ---------------------------------------------------------------- stored values

Task<std::optional<Session>> load_session(Env env, IdentityState identity) {
    auto account = identity.account_id();
    if (!account) co_return std::nullopt;
    auto read = co_await read_entry(env, session_entry_name(*account));
    if (!read || !*read) co_return std::nullopt;
    co_return parse_session(**read);
}

Task<std::string> device_id(Env env) {
    std::string name(kDeviceIdEntry);
    auto read = co_await read_entry(env, name);
    // A value that cannot travel in a header is replaced like a missing one.
    if (read && *read && !(*read)->empty() && header_safe(**read)) co_return std::move(**read);
    std::string fresh = random_uuid_v4_text();
    (void)co_await write_entry(env, std::move(name), fresh);
    co_return fresh;
}

// ---------------------------------------------------------------- requests

std::string authorization_value(std::string_view device, const std::optional<std::string>& token) {
    std::string value = "MediaBrowser Client=\"Nortavine\", Device=\"Desktop\", DeviceId=\"";
    value.append(device).append("\", Version=\"").append(kClientVersion).append("\"");
    if (token) value.append(", Token=\"").append(*token).append("\"");
    return value;
}

HttpHeaders authorization_headers(std::string_view device, const std::optional<std::string>& token) {
    std::string value = authorization_value(device, token);
    HttpHeaders headers;
    headers.emplace_back("X-Emby-Authorization", value);
    headers.emplace_back("Authorization", std::move(value));
    return headers;
}

Task<std::expected<nlohmann::json, NetworkError>> get_json(Env env, Session session, std::string path) {
    std::string device = co_await device_id(env);
    std::optional<std::string> token = session.token;
    HttpHeaders headers = authorization_headers(device, token);
    std::string address = session.server + path;
    co_return co_await fetch_json_with_headers<nlohmann::json>(std::move(address), std::move(headers), kListingReply);
}

Task<std::expected<nlohmann::json, NetworkError>> post_empty(Env env, Session session, std::string path) {
    std::string device = co_await device_id(env);
    std::optional<std::string> token = session.token;
    HttpHeaders headers = authorization_headers(device, token);
    std::string address = session.server + path;
    nlohmann::json body = nlohmann::json::object();
    co_return co_await post_json_with_headers<nlohmann::json>(std::move(address), std::move(headers), std::move(body),
                                                              kAnswerReply);
}

// ---------------------------------------------------------------- the card

std::optional<std::string> normalise_server_address(std::string_view typed) {
    std::string_view address = trim_unicode_white_space(typed);
    while (!address.empty() && address.back() == '/') address.remove_suffix(1);
    if (address.empty() || contains_unicode_white_space(address)) return std::nullopt;
    if (address.starts_with("http://") || address.starts_with("https://")) return std::string(address);
    return "http://" + std::string(address);
}

Task<ServiceResult<ConnectionCard>> connection_card(Env env, IdentityState identity) {
    ConnectionCard card;
    card.title = std::string(kCardTitle);
    card.description = std::string(kCardDescription);
    if (identity.is_anonymous()) {
        card.status = "Sign in to Nortavine to connect a media server.";
        co_return card;
    }
    auto session = co_await load_session(env, identity);
    if (session) {
        card.status = "Connected to " + session->server_name + " as " + session->user_name;
        card.actions.push_back(CardAction{"disconnect", "Disconnect", false});
        card.connected = true;
    } else {
        card.status = "Not connected";
        card.fields.push_back(CardField{"server", "Server address", "", "http://192.168.1.10:8096", false});
        card.fields.push_back(CardField{"username", "Username", "", "", false});
        card.fields.push_back(CardField{"password", "Password", "", "", true});
    }
    co_return card;
}

Task<ServiceResult<std::string>> sign_in(Env env, IdentityState identity,
                                         std::vector<std::pair<std::string, std::string>> fields) {
    auto account = identity.account_id();
    if (!account) co_return std::unexpected(make_request_error("Sign in to Nortavine first."));
    auto server = normalise_server_address(field(fields, "server"));
    if (!server) co_return std::unexpected(make_request_error("Enter the server address."));
    std::string typed_name(trim_unicode_white_space(field(fields, "username")));
    if (typed_name.empty()) co_return std::unexpected(make_request_error("Enter your user name."));

    std::string device = co_await device_id(env);
    const std::optional<std::string> no_token;
    HttpHeaders headers = authorization_headers(device, no_token);
    nlohmann::json body = nlohmann::json::object();
    body["Username"] = typed_name;
    body["Pw"] = std::string(field(fields, "password"));
    std::string address = *server + "/Users/AuthenticateByName";
    // The server's public name does not depend on the sign-in: ask for both at once.
    auto sign_in_reply =
        post_json_with_headers<nlohmann::json>(std::move(address), std::move(headers), std::move(body), kAnswerReply);
    auto name_reply = public_server_name(*server);
    auto [reply, server_name] = co_await gather_all(std::move(sign_in_reply), std::move(name_reply));
    if (!reply) co_return std::unexpected(sign_in_failure(reply.error()));

    const std::string* token = string_member(*reply, "AccessToken");
    const nlohmann::json* user = member(*reply, "User");
    const std::string* user_id = user ? string_member(*user, "Id") : nullptr;
    // A token that cannot travel in a header would let the server's text into our requests.
    if (!token || !user_id || !header_safe(*token))
        co_return std::unexpected(make_service_error(ServiceErrorKind::Failed, "Unexpected reply from the server."));
    const std::string* user_name = user ? string_member(*user, "Name") : nullptr;

    Session session{*server, *user_id, user_name ? *user_name : typed_name, *token, server_name};
    auto written = co_await write_entry(env, session_entry_name(*account), session_json(session));
    if (!written) co_return std::unexpected(store_failure_for_user(written.error()));
    co_return "Connected to " + server_name + ".";
}

Task<ServiceResult<std::string>> sign_out(Env env, IdentityState identity, std::string action) {
    if (action != "disconnect") co_return std::unexpected(make_request_error("Unknown action."));
    auto account = identity.account_id();
    if (!account) co_return std::unexpected(make_request_error("Not signed in."));
    auto session = co_await load_session(env, identity);
    if (session) {
        std::string path = "/Sessions/Logout";
        (void)co_await post_empty(env, std::move(*session), std::move(path));
    }
    auto removed = co_await remove_entry(env, session_entry_name(*account));
    if (!removed) co_return std::unexpected(store_failure_for_user(removed.error()));
    co_return std::string("Media server disconnected.");
}

} // namespace nortavine::media_server
