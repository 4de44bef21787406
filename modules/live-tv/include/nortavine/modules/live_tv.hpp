// The live-tv module: the household's IPTV providers (M3U playlists, Xtream Codes accounts,
// Stalker portals) as one channel lineup with a programme guide, favourites, recently watched
// channels, pinned live games and catch-up; the Live TV page, the channels' streams, the home
// page's favourite channels and the IPTV connection card.
#pragma once

#include "nortavine/host/module.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace nortavine {

class CredentialStore;

struct LiveTvOptions {
    // The clocks the module reads; empty: the system's. Tests set them.
    std::function<std::int64_t()> unix_clock;
    std::function<std::chrono::steady_clock::time_point()> monotonic_clock;
};

// The providers live in `credentials` (one entry per account); without a store the account
// has no providers and adding one fails with the store's user-facing text.
std::unique_ptr<Module> new_live_tv_module(std::shared_ptr<CredentialStore> credentials, LiveTvOptions options = {});

} // namespace nortavine
