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
    // A playlist, a guide or a provider's channel list that takes longer than this in all, or
    // that after its first minute arrives at fewer than `download_min_rate` bytes a second on
    // average, fails as timed out; the page and the card then answer with what is stored.
    std::chrono::milliseconds download_limit{std::chrono::minutes(10)};
    std::uint64_t download_min_rate = 1024;
};

// The providers live in `credentials` (one entry per account); without a store the account
// has no providers and adding one fails with the store's user-facing text.
std::unique_ptr<Module> new_live_tv_module(std::shared_ptr<CredentialStore> credentials, LiveTvOptions options = {});

} // namespace nortavine
