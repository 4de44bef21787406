// The IPTV connection card of the settings: the providers, the Live TV options, adding a
// provider, reloading, and removing one provider or all of them.
#pragma once

#include "application/state.hpp"
#include "nortavine/contracts/connection.hpp"

#include <string>

namespace nortavine::live_tv {

Task<ServiceResult<ConnectionCard>> iptv_card(State state, IdentityState identity);
Task<ServiceResult<std::string>> save_iptv_form(State state, IdentityState identity, FormFields fields);
Task<ServiceResult<std::string>> iptv_action(State state, IdentityState identity, std::string action);

} // namespace nortavine::live_tv
