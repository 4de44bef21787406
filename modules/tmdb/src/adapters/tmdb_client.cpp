// The one file of the module that talks HTTP.
#include "adapters/tmdb_client.hpp"

#include "nortavine/network/address.hpp"
#include "nortavine/network/request.hpp"

namespace nortavine::tmdb {

namespace {

// The status is read into the result before the error is moved into service_error_from_network;
// the other order would read it from a moved-from object.
RequestFailure failure_from(NetworkError error) {
    RequestFailure failure{ServiceError{}, error.status_code()};
    failure.error = service_error_from_network(std::move(error));
    return failure;
}

} // namespace

// The two bases end differently on purpose: request paths must bring their own leading "/" after
// "/3", while tmdb_image_url joins the size straight onto "/t/p/".
Endpoints endpoints_from(const std::optional<std::string>& api_address, const std::optional<std::string>& image_address) {
    return Endpoints{service_address(api_address, kApiAddressVariable, kDefaultApiAddress) + "/3",
                     service_address(image_address, kImageAddressVariable, kDefaultImageAddress) + "/t/p/"};
}

// The comma is left alone so that a list value such as "28,12" arrives as written, while "a&b"
// becomes "a%26b".
std::string tmdb_query_encode(std::string_view text) { return percent_encode(text, ","); }

// Both tmdb_request_address and tmdb_get_body decide by this test, so a key travels either in the
// address or in the header, not in both. The test is case-sensitive, and an empty key is not a
// token.
bool is_read_access_token(std::string_view key) { return key.starts_with("eyJ"); }

// With the pair query="a b", language "en" and key "k", the path "/search/movie" gives
// "<api_base>/search/movie?query=a%20b&language=en&api_key=k". The path itself is not encoded, and
// the "?" is there even when nothing follows it.
std::string tmdb_request_address(std::string_view api_base, const TmdbSettings& settings, std::string_view path,
                                 const QueryPairs& pairs) {
    std::string address(api_base);
    address += path;
    address += '?';
    bool first = true;
    auto append = [&](std::string_view name, std::string_view value) {
        if (!first) address += '&';
        first = false;
        // Names are the caller's fixed words; encoding leaves them as they are and keeps a
        // stray '&' or '=' from adding parameters.
        address += tmdb_query_encode(name);
        address += '=';
        address += tmdb_query_encode(value);
    };
    for (const auto& [name, value] : pairs) append(name, value);
    if (!settings.language.empty()) append("language", settings.language);
    if (!is_read_access_token(settings.api_key)) append("api_key", settings.api_key);
    return address;
}

// The parameters are taken by value because a coroutine may resume after the caller's own strings
// are gone.
Task<std::expected<std::string, RequestFailure>> tmdb_get_body(std::string api_base, TmdbSettings settings,
                                                               std::string path, QueryPairs pairs) {
    HttpRequest request(tmdb_request_address(api_base, settings, path, pairs));
    if (is_read_access_token(settings.api_key)) request.headers.emplace_back("Authorization", "Bearer " + settings.api_key);
    request.max_reply_bytes = kMaxAnswerBytes;
    auto response = co_await send_http_request(std::move(request));
    if (!response) co_return std::unexpected(failure_from(std::move(response.error())));
    // An error status still arrives as a response, so it is turned into a failure here; without
    // this, its body would be parsed as a record.
    if (response->status >= 400 && response->status <= 599)
        co_return std::unexpected(failure_from(NetworkError::status(response->status)));
    co_return std::move(response->body);
}

RequestFailure unreadable_answer(const JsonError& error) {
    return failure_from(NetworkError::unexpected(json_error_text(error)));
}

std::optional<std::string> tmdb_image_url(std::string_view image_base, std::string_view size,
                                          const std::optional<std::string>& path) {
    // The leading "/" is required because nothing else separates size and file: "w342" and
    // "/a.jpg" give "<image_base>w342/a.jpg".
    if (!path || path->empty() || path->front() != '/') return std::nullopt;
    std::string address(image_base);
    address += size;
    address += *path;
    return address;
}

std::optional<MediaRef> list_item_to_media_ref(std::string_view image_base, const ListItem& item,
                                               MediaKind default_kind) {
    // The default stands when the entry names no type, as in lists of a single kind. A type such
    // as "person" drops the entry.
    MediaKind kind = default_kind;
    if (item.media_type) {
        if (*item.media_type == "tv") kind = MediaKind::Series;
        else if (*item.media_type == "movie") kind = MediaKind::Movie;
        else return std::nullopt;
    }
    // Presence decides, not content: an empty title is still used, and name is looked at only when
    // title is absent or null.
    const std::optional<std::string>& title = item.title ? item.title : item.name;
    if (!title) return std::nullopt;
    const std::optional<std::string>& date = item.release_date ? item.release_date : item.first_air_date;
    std::optional<std::string> year;
    // "1999-03-31" gives "1999"; a shorter text, including an empty one, gives no year.
    if (date && date->size() >= 4) year = date->substr(0, 4);
    // TMDB numbers movies and series separately, so the same number can mean two titles and the id
    // kind has to follow the kind found above.
    auto id = make_media_id(kind == MediaKind::Series ? MediaIdKind::TmdbTv : MediaIdKind::TmdbMovie,
                            std::to_string(item.id));
    if (!id) return std::nullopt;
    return MediaRef{std::move(*id), *title, std::move(year), tmdb_image_url(image_base, "w342", item.poster_path), kind};
}

std::vector<MediaRef> list_items_to_media_refs(std::string_view image_base, const std::vector<ListItem>& items,
                                               MediaKind default_kind, std::optional<std::size_t> limit) {
    std::vector<MediaRef> refs;
    for (const auto& item : items) {
        // The limit counts titles made, not entries read: with limit 2, the entries person, movie,
        // tv, movie give the movie and the tv title.
        if (limit && refs.size() >= *limit) break;
        if (auto ref = list_item_to_media_ref(image_base, item, default_kind)) refs.push_back(std::move(*ref));
    }
    return refs;
}

} // namespace nortavine::tmdb
