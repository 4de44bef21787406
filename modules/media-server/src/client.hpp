// The authorized requests to the user's server, and the title lookups built on them.
#pragma once

#include "operations.hpp"

#include "nortavine/network/http.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace nortavine::media_server {

// The member `key` of an object; null when `value` is not an object or has no such member.
const nlohmann::json* member(const nlohmann::json& value, std::string_view key);
// That member when it is a string; null otherwise.
const std::string* string_member(const nlohmann::json& value, std::string_view key);

// The value under both X-Emby-Authorization and Authorization.
HttpHeaders authorization_headers(std::string_view device, const std::optional<std::string>& token);

// What is read of the server's replies: a page of items, the libraries, a search or one season's
// episodes (lists of at most a few hundred, each item with its few fields), and the answers to
// a sign-in or an action (a user, a session, the server's name).
inline constexpr JsonReplyBounds kListingReply{1'000, std::size_t{16} * 1024 * 1024, "a media server's listing"};
inline constexpr JsonReplyBounds kAnswerReply{1'000, std::size_t{1} * 1024 * 1024, "a media server's answer"};

// GET <server><path> with the session's authorization; the reply as JSON.
Task<std::expected<nlohmann::json, NetworkError>> get_json(Env env, Session session, std::string path);
// POST <server><path> of the empty object with the session's authorization.
Task<std::expected<nlohmann::json, NetworkError>> post_empty(Env env, Session session, std::string path);

// The first item of the search for the title whose ProviderIds hold its id (any key, ASCII
// case ignored); none when the search fails or nothing matches.
Task<std::optional<nlohmann::json>> find_item(Env env, Session session, MediaRef title);
// The id of that episode of the series item; none when the list fails or lacks it.
Task<std::optional<std::string>> episode_item_id(Env env, Session session, std::string series_id,
                                                 std::uint32_t season, std::uint32_t episode);

} // namespace nortavine::media_server
