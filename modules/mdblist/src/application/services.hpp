// The operations of the MDBList services. None depends on who asks, except that only the
// master account, anybody while nobody is signed in, or anybody with the settings unlocked may
// change the key every account shares. The key travels in query strings, so no address built
// here is ever logged or put in an error text: failures carry the network error's text alone.
#pragma once

#include "application/state.hpp"

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::mdblist {

// The stored key, or none when absent or unreadable (a store failure is not reported).
Task<std::optional<std::string>> load_mdblist_key(State state);

Task<ServiceOutcome<std::vector<CatalogInfo>>> mdblist_lists(State state);
Task<ServiceOutcome<CatalogPage>> mdblist_list_items(State state, std::string catalog_id, std::uint32_t skip);
Task<ServiceOutcome<CatalogPage>> resolve_mdblist_collection(State state, CollectionSource source, std::uint32_t skip);
Task<ServiceOutcome<std::vector<TitleRating>>> mdblist_ratings(State state, MediaId title);

Task<ServiceResult<ConnectionCard>> mdblist_card(State state);
Task<ServiceResult<std::string>> check_mdblist_key(State state, IdentityState identity,
                                                   std::vector<std::pair<std::string, std::string>> fields);
Task<ServiceResult<std::string>> remove_mdblist_key(State state, IdentityState identity, std::string action);

} // namespace nortavine::mdblist
