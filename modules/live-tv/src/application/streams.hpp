// The stream of a channel, or of a past programme from the provider's catch-up.
#pragma once

#include "application/state.hpp"
#include "nortavine/contracts/media.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nortavine::live_tv {

Task<ServiceOutcome<std::vector<SourceEntry>>> channel_sources(State state, IdentityState identity, MediaRef title);

std::optional<std::string> catch_up_address(const Channel& channel, const Provider& provider, std::int64_t offset,
                                            std::int64_t start, std::int64_t stop, std::int64_t now);
std::string expand_catch_up_template(std::string_view source, std::int64_t start, std::int64_t stop, std::int64_t now);

} // namespace nortavine::live_tv
