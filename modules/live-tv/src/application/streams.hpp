// The stream of a channel, or of a past programme from the provider's catch-up.
#pragma once

#include "application/state.hpp"
#include "nortavine/contracts/media.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nortavine::live_tv {

// The source of a channel or past programme; an address carrying the provider's credentials
// goes out as a reference (application/addresses.hpp).
Task<ServiceOutcome<std::vector<SourceEntry>>> channel_sources(State state, IdentityState identity, MediaRef title);
// The address a reference stands for, with the credentials of a provider the identity's account
// has: NotFound when that provider or channel is gone or nobody is signed in, Invalid for a text
// that is no reference of this module.
Task<ServiceResult<std::string>> resolve_address(State state, IdentityState identity, std::string reference);

std::optional<std::string> catch_up_address(const Channel& channel, const Provider& provider, std::int64_t offset,
                                            std::int64_t start, std::int64_t stop, std::int64_t now);
std::string expand_catch_up_template(std::string_view source, std::int64_t start, std::int64_t stop, std::int64_t now);

} // namespace nortavine::live_tv
