// The Live TV page with its gates, its favourite toggle, the home page's favourite channels
// and the hook that records what the player plays as recently watched.
#pragma once

#include "application/state.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/pages.hpp"

#include <vector>

namespace nortavine {
class Spawner;
}

namespace nortavine::live_tv {

inline constexpr std::size_t kRowsPerStep = 80;

// The page content for a signed-in caller (no gates).
Task<ServiceResult<PageContent>> build_live_tv_page(State state, IdentityState identity, PageRequest request);
// The page service's answer: sign-in and kids notices first.
Task<ServiceResult<PageContent>> live_tv_page(State state, PageRequest request);
Task<ServiceResult<void>> live_tv_page_action(State state, IdentityState identity, std::string action);
Task<ServiceOutcome<std::vector<PageItem>>> favorite_channels(State state, IdentityState identity);
void record_playback(const State& state, const Spawner& spawner, const HostEvent& event);

} // namespace nortavine::live_tv
