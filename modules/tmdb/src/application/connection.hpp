// ConnectionTmdb@1: the TMDB card among the connected services: paste a key or token, choose
// the language, test the key and remove it.
#pragma once

#include "application/tmdb_state.hpp"
#include "nortavine/contracts/connection.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::tmdb {

inline constexpr std::string_view kCardHelp =
    "Adds cast photos, trailers, \"More like this\" and TMDB catalogs. Create a free API key at "
    "www.themoviedb.org (Settings, API) and paste the API key or the read access token. It is kept in your "
    "system's credential store for this account.";

Task<ServiceResult<ConnectionCard>> tmdb_connection_card(State state, IdentityState identity);
Task<ServiceResult<std::string>> save_tmdb_connection(State state, IdentityState identity,
                                                      std::vector<std::pair<std::string, std::string>> values);
Task<ServiceResult<std::string>> tmdb_connection_action(State state, IdentityState identity, std::string action);

} // namespace nortavine::tmdb
