// The update check: one read of the feed, the release it offers for this platform, and what
// the module remembers of it.
#pragma once

#include "lib/state.hpp"

#include "nortavine/contracts/services/updates.hpp"

#include <optional>
#include <string>

namespace nortavine::about {

inline constexpr std::string_view kIncompatibleFeed = "The website update feed is not compatible with this app.";

// Reads the feed and replaces the remembered release with what it offers (also with nothing)
// when the feed is readable and compatible; a failed read leaves it as it was. Answers no newer
// release without any request once the module is stopping.
Task<ServiceResult<std::optional<UpdateOffer>>> fetch_update_feed(State state);

// Updates@1's check: no newer release while an installation runs, else fetch_update_feed.
Task<ServiceResult<std::optional<UpdateOffer>>> check_for_update(State state);

} // namespace nortavine::about
