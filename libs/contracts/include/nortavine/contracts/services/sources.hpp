// Sources@1: the playable streams of a title from the account's source add-ons and every
// source provider, ranked for Play, and the choice the user played.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace nortavine {

// The gathered streams best first: the providers' entries in their gathered order, then the
// add-on entries ranked.
struct RankedSources {
    bool has_best_match = false;          // at least one add-on entry was ranked
    std::uint64_t best_match_index = 0;   // the first ranked entry; entries.size() without one
    std::vector<SourceEntry> entries;
    friend bool operator==(const RankedSources&, const RankedSources&) = default;
};

class SourcesService {
public:
    virtual ~SourcesService() = default;
    // Every source of the title (the episode's, when one is given): the providers' entries
    // (the finished downloads' first, then the other providers' by capability name), then the
    // add-on entries, unranked; each says who offered it (`offered_by`). Ready, Empty, or Failed.
    virtual Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(IdentityState identity, MediaRef title,
                                                                        std::optional<EpisodeRef> episode) = 0;
    // The same entries with the add-on entries best first for this household.
    virtual Task<ServiceOutcome<RankedSources>> rank_streams(IdentityState identity, MediaRef title,
                                                             std::optional<EpisodeRef> episode) = 0;
    // Remembers the played add-on entry for the title (a series for its episodes), so that the
    // next ranking favours sources like it. Never fails for the caller; failures are logged.
    virtual Task<void> remember_stream_choice(IdentityState identity, MediaRef title, SourceEntry entry) = 0;
};

} // namespace nortavine
