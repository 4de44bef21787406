// The operations of Sources@1, Subtitles@1 and SourceAddons@1.
#pragma once

#include "application/sources_state.hpp"
#include "nortavine/contracts/services/source_addons.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/contracts/services/subtitles.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::sources {

inline constexpr std::string_view kNotAnAddressText = "That doesn't look like an add-on address.";
inline constexpr std::string_view kNoStreamsOrSubtitlesText =
    "This add-on doesn't provide streams or subtitles for movies or series.";
// Sent only when every installed add-on failed and no provider offered an entry.
inline constexpr std::string_view kUnreachableText = "Your source add-ons could not be reached.";

Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(State state, IdentityState identity, MediaRef title,
                                                            std::optional<EpisodeRef> episode);
// Gathers as `find_streams` does, then puts the ranked entries after the providers' own.
// `best_match_index` is meaningful only while `has_best_match` is true.
Task<ServiceOutcome<RankedSources>> rank_streams(State state, IdentityState identity, MediaRef title,
                                                 std::optional<EpisodeRef> episode);
// Has no result to check: entries whose key is not a web address are ignored, and a storage
// failure is only logged.
Task<void> remember_stream_choice(State state, IdentityState identity, MediaRef title, SourceEntry entry);

Task<ServiceOutcome<std::vector<SubtitleEntry>>> find_subtitles(State state, IdentityState identity, MediaRef title,
                                                                std::optional<EpisodeRef> episode);

Task<ServiceOutcome<std::vector<InstalledAddon>>> list_source_addons(State state, IdentityState identity);
// Needs the add-on to be reachable, since its manifest supplies the name and description that are
// stored.
Task<ServiceResult<InstalledAddon>> add_source_addon(State state, IdentityState identity, std::string address);
// Expects the url as returned by the add or list operation, not as the user typed it.
Task<ServiceResult<void>> remove_source_addon(State state, IdentityState identity, std::string url);

} // namespace nortavine::sources
