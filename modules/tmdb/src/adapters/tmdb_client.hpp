// Requests to TMDB: the address of a request with the user's language and key, the key as a
// query parameter or, for a read access token, as a bearer header; the answer read into one
// of the records of tmdb_records.hpp. Also the shared rules of image addresses and of turning
// list entries into titles.
//
// This header keeps the HTTP client's heavy headers out: failures arrive already turned into
// the ServiceError callers return, with the HTTP status kept beside it.
#pragma once

#include "adapters/tmdb_records.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::tmdb {

// What every request is made with.
struct TmdbSettings {
    std::string api_key;  // an API key, or a read access token when it starts with "eyJ"
    std::string language; // empty: no language parameter
    friend bool operator==(const TmdbSettings&, const TmdbSettings&) = default;
};

// The API base ("https://api.themoviedb.org/3") and the image base ("https://image.tmdb.org/t/p/").
struct Endpoints {
    std::string api_base;
    std::string image_base;
};

inline constexpr std::string_view kDefaultApiAddress = "https://api.themoviedb.org";
inline constexpr std::string_view kDefaultImageAddress = "https://image.tmdb.org";
inline constexpr std::string_view kApiAddressVariable = "NORTAVINE_TMDB_API";
inline constexpr std::string_view kImageAddressVariable = "NORTAVINE_TMDB_IMAGES";

// The endpoints from the given addresses, else the environment's, else the public defaults.
Endpoints endpoints_from(const std::optional<std::string>& api_address, const std::optional<std::string>& image_address);

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

// Why a request gave no record: the ServiceError that service_error_from_network makes of the
// network failure, and the HTTP status when the server answered with an error status.
struct RequestFailure {
    ServiceError error;
    std::optional<std::uint16_t> status;
};

// TMDB serves at most this many pages of any list.
inline constexpr std::uint32_t kMaxPage = 500;
// Titles per page of a TMDB list.
inline constexpr std::uint32_t kPageSize = 20;
// Longest answer read; a longer one fails as it arrives.
inline constexpr std::size_t kMaxAnswerBytes = std::size_t{8} * 1024 * 1024;

// Letters, digits and , - . _ ~ stay; every other byte becomes %XX (uppercase hex).
std::string tmdb_query_encode(std::string_view text);
// A key of at least three bytes starting exactly with "eyJ" (every JSON Web Token does).
bool is_read_access_token(std::string_view key);
// api_base + path + "?" + the caller's pairs, then language, then api_key (not for a token).
std::string tmdb_request_address(std::string_view api_base, const TmdbSettings& settings, std::string_view path,
                                 const QueryPairs& pairs);

// GET of the address the settings, path and pairs make; the body of a successful answer.
Task<std::expected<std::string, RequestFailure>> tmdb_get_body(std::string api_base, TmdbSettings settings,
                                                               std::string path, QueryPairs pairs);
// The failure of an answer that could not be read ("unexpected response: ...", not transient).
RequestFailure unreadable_answer(const JsonError& error);

template <class Record>
Task<std::expected<Record, RequestFailure>> tmdb_get(std::string api_base, TmdbSettings settings, std::string path,
                                                     QueryPairs pairs = {}) {
    auto body = co_await tmdb_get_body(std::move(api_base), std::move(settings), std::move(path), std::move(pairs));
    if (!body) co_return std::unexpected(std::move(body.error()));
    Record record{};
    if (auto read = read_answer(*body, record); !read) co_return std::unexpected(unreadable_answer(read.error()));
    co_return record;
}

// image_base + size + path when the path is present, not empty and starts with "/".
std::optional<std::string> tmdb_image_url(std::string_view image_base, std::string_view size,
                                          const std::optional<std::string>& path);

// A list entry as a title: none for an entry of another media type or without a title.
std::optional<MediaRef> list_item_to_media_ref(std::string_view image_base, const ListItem& item,
                                               MediaKind default_kind);
// The entries that make titles, in order, stopping at `limit` titles.
std::vector<MediaRef> list_items_to_media_refs(std::string_view image_base, const std::vector<ListItem>& items,
                                               MediaKind default_kind, std::optional<std::size_t> limit = std::nullopt);

} // namespace nortavine::tmdb
