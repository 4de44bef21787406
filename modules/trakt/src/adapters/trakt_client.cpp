// The one file of the module that talks HTTP.
#include "adapters/trakt_client.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/network/address.hpp"
#include "nortavine/network/http.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>

namespace nortavine::trakt {

namespace {

constexpr log::Logger kClientLog("trakt");

// What is read of each kind of reply: an object of which a few members count (the account's
// settings, a series' progress with its seasons and episodes), a sign-in's few members, and the
// records this module stores itself.
constexpr JsonReplyBounds kObjectReply{10'000, std::size_t{8} * 1024 * 1024, "a Trakt reply"};
// The values stand in the order element_bounds uses further down: elements per list, bytes, then a
// name for the reply. 64 * 1024 makes 65,536 bytes, against 8,388,608 for an ordinary object
// reply.
constexpr JsonReplyBounds kSignInReply{100, std::size_t{64} * 1024, "a Trakt sign-in reply"};
// parse_json_text applies these bounds to whatever text it is given, so they hold for each of its
// callers and not just for the two record readers here.
constexpr JsonReplyBounds kStoredRecord{100, std::size_t{64} * 1024, "a stored Trakt record"};

RequestFailure failure_from(NetworkError error) {
    // The status is copied out first, because the next line moves the error away.
    RequestFailure failure{ServiceError{}, error.status_code()};
    failure.error = service_error_from_network(std::move(error));
    return failure;
}

// Valid JSON of another kind, such as a list or a bare number, counts as no record, so the callers
// can look up members straight away.
std::optional<nlohmann::json> parse_object(std::string_view text) {
    auto parsed = parse_json_text(text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

// 64 bits cannot overflow for sums of real times; saturate for hostile values.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    // The builtin returns true when the sum does not fit. That can only happen when both numbers
    // have the same sign, so the sign of b alone tells which end of the range to return.
    if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<std::int64_t>::max()
                                                         : std::numeric_limits<std::int64_t>::min();
    return out;
}

void add_json_type(Headers& headers) { headers.emplace_back("Content-Type", "application/json"); }

} // namespace

std::optional<std::int64_t> int64_member(const nlohmann::json& object, std::string_view name) {
    auto found = object.find(name);
    if (found == object.end()) return std::nullopt;
    // Must be tested before is_number_integer, which is also true for unsigned values:
    // get<std::int64_t> would turn 9223372036854775808 into a negative number, whereas here it
    // gives nothing. A number written as 3.0 is a float and gives nothing either.
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (found->is_number_integer()) return found->get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::uint64_t> uint64_member(const nlohmann::json& object, std::string_view name) {
    auto found = object.find(name);
    if (found == object.end()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    // Parsed text holds non-negative whole numbers as unsigned, so this branch serves values set
    // in code from a signed type; -1 falls through to nothing.
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(found->get<std::int64_t>());
    return std::nullopt;
}

// The pointer leads into `object` itself and is valid only while that value lives and the member
// is unchanged. Copy the string before moving or dropping the reply.
const std::string* string_member(const nlohmann::json& object, std::string_view name) {
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return nullptr;
    return &found->get_ref<const std::string&>();
}

// Lets one loop handle both wrapped and bare entries: with "movie", {"movie": {...}} gives the
// inner object, and an element without that member gives itself. The result refers into `element`,
// so it must not outlive it.
const nlohmann::json& item_of(const nlohmann::json& element, std::string_view member) {
    if (auto found = element.find(member); found != element.end()) return *found;
    return element;
}

Endpoints endpoints_from(const std::optional<std::string>& api_address, const std::optional<std::string>& poster_address) {
    return Endpoints{service_address(api_address, kApiAddressVariable, kDefaultApiAddress),
                     service_address(poster_address, kPosterAddressVariable, kDefaultPosterAddress)};
}

std::optional<nlohmann::json> parse_json_text(std::string_view text) {
    auto parsed = parse_json_reply(text, kStoredRecord);
    if (!parsed) return std::nullopt;
    return std::move(*parsed);
}

std::string client_text(const Client& client) {
    nlohmann::json value = nlohmann::json::object();
    value["id"] = client.id;
    value["secret"] = client.secret;
    return value.dump();
}

// Only a missing or non-string member fails the record; an empty id or secret still makes a
// Client.
std::optional<Client> client_from_text(std::string_view text) {
    auto value = parse_object(text);
    if (!value) return std::nullopt;
    const auto* id = string_member(*value, "id");
    const auto* secret = string_member(*value, "secret");
    if (id == nullptr || secret == nullptr) return std::nullopt;
    return Client{*id, *secret};
}

std::string tokens_text(const Tokens& tokens) {
    // Members in the record's order: ordered_json keeps them as inserted, where json sorts them.
    nlohmann::ordered_json value = nlohmann::ordered_json::object();
    value["access"] = tokens.access;
    value["refresh"] = tokens.refresh;
    value["expires_at"] = tokens.expires_at;
    value["username"] = tokens.username;
    // An unknown lifetime is left out, not written as null: tokens_from_text rejects the whole
    // record when the member is present without being a whole number.
    if (tokens.lifetime) value["lifetime"] = *tokens.lifetime;
    return value.dump();
}

std::optional<Tokens> tokens_from_text(std::string_view text) {
    auto value = parse_object(text);
    if (!value) return std::nullopt;
    const auto* access = string_member(*value, "access");
    const auto* refresh = string_member(*value, "refresh");
    auto expires_at = int64_member(*value, "expires_at");
    if (access == nullptr || refresh == nullptr || !expires_at) return std::nullopt;
    Tokens tokens{*access, *refresh, *expires_at, {}, std::nullopt};
    // The two optional members may be absent, but a present one of the wrong type makes the whole
    // record invalid instead of being ignored.
    if (value->contains("username")) {
        const auto* username = string_member(*value, "username");
        if (username == nullptr) return std::nullopt;
        tokens.username = *username;
    }
    if (value->contains("lifetime")) {
        tokens.lifetime = int64_member(*value, "lifetime");
        if (!tokens.lifetime) return std::nullopt;
    }
    return tokens;
}

std::optional<Tokens> tokens_from_reply(const nlohmann::json& reply, std::string username, std::int64_t now_unix) {
    if (!reply.is_object()) return std::nullopt;
    // The caller's clock stands in when the reply does not say when the tokens were made.
    const std::int64_t created_at = int64_member(reply, "created_at").value_or(now_unix);
    const auto* access = string_member(reply, "access_token");
    const auto* refresh = string_member(reply, "refresh_token");
    if (access == nullptr || refresh == nullptr) return std::nullopt;
    // A reply without expires_in gets a lifetime of 0 and expires at created_at, so refresh_due
    // asks for a refresh once the clock has reached that second. With created_at 1,000 and
    // expires_in 7,200 the tokens expire at 8,200.
    const std::int64_t expires_in = int64_member(reply, "expires_in").value_or(0);
    return Tokens{*access, *refresh, saturating_add(created_at, expires_in), std::move(username), expires_in};
}

bool refresh_due(const Tokens& tokens, std::int64_t now_unix) {
    const std::int64_t remaining = saturating_add(tokens.expires_at, -now_unix);
    if (remaining <= 0) return true;
    // A stored lifetime of 0 or less says nothing about a quarter, so such tokens fall to the
    // fixed limit at the end, like those with no lifetime.
    if (tokens.lifetime && *tokens.lifetime > 0) {
        // remaining < lifetime / 4, without losing the fraction.
        if (remaining > std::numeric_limits<std::int64_t>::max() / 4) return false;
        // The check above keeps the product within 64 bits. For a lifetime of 7,200 s, 1,799 s
        // left gives 7,196 and is due, while 1,800 s gives exactly 7,200 and is not.
        return remaining * 4 < *tokens.lifetime;
    }
    // A day or less counts as due: 86,400 s left is, 86,401 s is not.
    return remaining < 86'401;
}

std::optional<std::string> trakt_token_entry(const IdentityState& identity) {
    auto account = identity.account_id();
    if (!account) return std::nullopt;
    auto profile = identity.profile_id();
    // This text is the key the tokens are stored under; changing its form would leave links saved
    // earlier unfound. All callers of an account without a profile share its "default" entry.
    return "trakt-token:" + fmt_account_id(*account) + ":" + (profile ? fmt_account_id(*profile) : "default");
}

Headers trakt_headers(const Client& client, std::optional<std::string_view> bearer) {
    Headers headers;
    headers.emplace_back("trakt-api-version", "2");
    headers.emplace_back("trakt-api-key", client.id);
    if (bearer) headers.emplace_back("Authorization", "Bearer " + std::string(*bearer));
    return headers;
}

std::int64_t unix_now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

// The coroutines here take their arguments by value so that these live in the coroutine's own
// frame; a reference to a caller's temporary could dangle once the task is suspended. For replies
// that are lists, get_json_array applies limits per element instead of kObjectReply.
Task<std::expected<nlohmann::json, RequestFailure>> get_json(std::string url, Headers headers) {
    auto reply = co_await fetch_json_with_headers<nlohmann::json>(std::move(url), std::move(headers), kObjectReply);
    if (!reply) co_return std::unexpected(failure_from(std::move(reply.error())));
    co_return std::move(*reply);
}

// Not all or nothing: when a later element turns out broken, those before it have already gone to
// `each`. A caller that needs the complete list must hold its results back until this returns
// success.
std::expected<void, std::string> read_json_array(std::string_view text, const ElementSink& each,
                                                 const ReplyLimits& limits) {
    // The strict reader checks the whole text once and hands out each element's text; only
    // that element is built as a value, and it is dropped before the next one is read. A key
    // repeated within an object keeps its last value. The elements past the most handed on are
    // checked only.
    JsonReader reader(text);
    reader.set_duplicate_keys(JsonDuplicateKeys::LastWins);
    const JsonKind top = reader.peek();
    // A text that already fails at the peek is left to the end of the function, so it is reported
    // as invalid JSON and not as something other than a list.
    if (!reader.failed() && top != JsonKind::Array) return std::unexpected(std::string("the reply is not a list"));
    // Lists inside one element are cut without a word: the element's reader is the one to tell.
    const JsonReplyBounds element_bounds{limits.element_list_elements, limits.element_bytes, {}};
    std::size_t count = 0;
    if (reader.begin_array()) {
        while (reader.next_element()) {
            // The count goes on past the limit so that the warning can tell the real length: with
            // a limit of 500 and 620 entries, 500 are handed on, 120 are skipped and the log says
            // 620.
            if (++count > limits.most_elements) {
                reader.skip();
                continue;
            }
            const std::string_view element_text = reader.raw();
            if (reader.failed()) break;
            auto element = parse_json_reply(element_text, element_bounds);
            if (!element) {
                const auto* odd = std::get_if<NetworkError::Unexpected>(&element.error().value);
                // Only the message about too much text is passed on as it is. Any other failure
                // becomes a fixed sentence, which keeps parts of the reply out of the error.
                if (odd && odd->text == kReplyHoldsTooMuchText) return std::unexpected(odd->text);
                return std::unexpected(std::string("the reply is not valid JSON"));
            }
            // The sink may change the element or move from it, but must not keep a reference,
            // since the value is gone before the next turn of the loop.
            each(*element);
        }
    }
    // Also checks what follows the closing bracket, so a complete list with trailing text still
    // fails, after its elements were handed on. The warning about a cut list is given only when
    // the whole text was good.
    if (reader.finish()) {
        if (count > limits.most_elements)
            kClientLog.warning("a Trakt list holds {} entries; only the first {} were read", count, limits.most_elements);
        return {};
    }
    // The depth at which the reader stopped tells a list nested beyond the limit from plain bad
    // syntax.
    if (reader.depth() >= kJsonMaxDepth) return std::unexpected(std::string("the reply is nested too deeply"));
    return std::unexpected(std::string("the reply is not valid JSON"));
}

HttpRequest json_array_request(std::string url, Headers headers, ReplyLimits limits) {
    HttpRequest request(std::move(url));
    request.headers = std::move(headers);
    // Only the byte cap and the stall time concern the transfer. The limits on elements take
    // effect later, when read_json_array goes through the body.
    request.max_reply_bytes = limits.max_bytes;
    request.stall_time = limits.stall_time;
    return request;
}

Task<std::expected<void, RequestFailure>> get_json_array(std::string url, Headers headers, ReplyLimits limits,
                                                         ElementSink each) {
    auto request = json_array_request(std::move(url), std::move(headers), limits);
    auto response = co_await send_http_request(std::move(request));
    if (!response) co_return std::unexpected(failure_from(std::move(response.error())));
    // Statuses outside 400 to 599 go on to the body, so a 204 with no content is not an error
    // status but still fails below, as an empty text is no array.
    if (response->status >= 400 && response->status <= 599)
        co_return std::unexpected(failure_from(NetworkError::status(response->status)));
    if (auto read = read_json_array(response->body, each, limits); !read)
        co_return std::unexpected(failure_from(NetworkError::unexpected(std::move(read.error()))));
    co_return std::expected<void, RequestFailure>{};
}

// The reply is held to the small sign-in bounds, so this suits token and sign-in requests; a
// larger reply needs other bounds.
Task<std::expected<nlohmann::json, RequestFailure>> post_json(std::string url, Headers headers, nlohmann::json body) {
    auto reply = co_await post_json_with_headers<nlohmann::json>(std::move(url), std::move(headers), std::move(body),
                                                                 kSignInReply);
    if (!reply) co_return std::unexpected(failure_from(std::move(reply.error())));
    co_return std::move(*reply);
}

Task<std::expected<void, RequestFailure>> post_json_unread(std::string url, Headers headers, nlohmann::json body) {
    std::string method = "POST";
    HttpRequest request(std::move(method), std::move(url));
    request.headers = std::move(headers);
    // Added here for every caller, so the headers passed in should not carry a Content-Type of
    // their own.
    add_json_type(request.headers);
    // With the `replace` handler, bytes that are not valid UTF-8 become replacement characters;
    // the default handler would throw out of the coroutine.
    request.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The body is still received although nothing looks at it, hence a small cap.
    request.max_reply_bytes = 64 * 1024;
    auto response = co_await send_http_request(std::move(request));
    if (!response) co_return std::unexpected(failure_from(std::move(response.error())));
    if (response->status >= 400 && response->status <= 599)
        co_return std::unexpected(failure_from(NetworkError::status(response->status)));
    co_return std::expected<void, RequestFailure>{};
}

Task<std::optional<Tokens>> refresh_tokens(std::string api_base, Client client, Tokens stored) {
    nlohmann::json body = nlohmann::json::object();
    body["refresh_token"] = stored.refresh;
    body["client_id"] = client.id;
    body["client_secret"] = client.secret;
    // The well-known OAuth value for apps that have no address to be redirected to.
    body["redirect_uri"] = "urn:ietf:wg:oauth:2.0:oob";
    body["grant_type"] = "refresh_token";
    auto reply = co_await post_json(api_base + "/oauth/token", trakt_headers(client), std::move(body));
    // A network failure, a refusal and an unreadable reply all end as nothing, so the caller
    // cannot tell from the result whether a later try could work.
    if (!reply) co_return std::nullopt;
    // Nothing is saved here: the caller has to store the returned tokens, which carry the reply's
    // refresh token in place of the one just used.
    co_return tokens_from_reply(*reply, std::move(stored.username), unix_now());
}

Task<void> revoke_token(std::string api_base, Client client, std::string access) {
    nlohmann::json body = nlohmann::json::object();
    body["token"] = std::move(access);
    body["client_id"] = client.id;
    body["client_secret"] = client.secret;
    (void)co_await post_json_unread(api_base + "/oauth/revoke", trakt_headers(client), std::move(body));
}

Task<std::expected<void, RequestFailure>> post_scrobble(std::string api_base, Headers headers, ScrobbleReport report) {
    nlohmann::json body = nlohmann::json::object();
    // Indexing a missing member creates it, so the nested objects need no set-up. Season 2,
    // episode 5 gives "show" with the series' id under ids.imdb, beside "episode" with season 2
    // and number 5; a film has "movie" alone.
    if (report.episode) {
        body["show"]["ids"]["imdb"] = report.imdb;
        body["episode"]["season"] = report.episode->first;
        body["episode"]["number"] = report.episode->second;
    } else {
        body["movie"]["ids"]["imdb"] = report.imdb;
    }
    body["progress"] = report.progress; // not finite: written as null
    auto url = api_base + (report.stop ? "/scrobble/stop" : "/scrobble/pause");
    co_return co_await post_json_unread(std::move(url), std::move(headers), std::move(body));
}

std::optional<MediaRef> trakt_title_ref(const nlohmann::json& object, MediaKind kind, std::string_view poster_base) {
    if (!object.is_object()) return std::nullopt;
    auto ids = object.find("ids");
    if (ids == object.end() || !ids->is_object()) return std::nullopt;
    const auto* imdb = string_member(*ids, "imdb");
    const auto* title = string_member(object, "title");
    if (imdb == nullptr || title == nullptr) return std::nullopt;
    // An id that make_media_id does not accept drops the title here, before its text can become
    // part of the poster address.
    auto id = make_media_id(MediaIdKind::Imdb, *imdb);
    if (!id) return std::nullopt;
    MediaRef ref;
    ref.id = std::move(*id);
    ref.title = *title;
    // A missing year, or one that is not a whole number, does not cost the title; the field just
    // keeps its default.
    if (auto year = int64_member(object, "year")) ref.year = std::to_string(*year);
    std::string poster(poster_base);
    // Reads the id from `ref`, since the local one was moved from above. For tt0111161 the path
    // after the base is /poster/small/tt0111161/img; the base must have no trailing slash, or the
    // address would hold two.
    poster.append("/poster/small/").append(ref.id.value).append("/img");
    ref.poster = std::move(poster);
    ref.kind = kind;
    return ref;
}

} // namespace nortavine::trakt
