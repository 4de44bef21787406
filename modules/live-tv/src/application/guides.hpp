// Keeping the guide fresh: the providers' guides, downloaded while the page waits, and the
// household's extra guides, downloaded in the background and matched to the lineup.
#pragma once

#include "adapters/xmltv.hpp"
#include "application/matching.hpp"
#include "application/state.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace nortavine::live_tv {

// Downloads and reads the guide of every provider that has one and stores the programmes of
// those that answered; the programmes of a provider that failed stay as they were.
Task<void> refresh_provider_guides(State state, AccountId account, std::shared_ptr<const Lineup> lineup,
                                   std::int64_t now);

// Downloads every extra guide in turn, matches it to the lineup channels the providers' guides
// leave without programmes, and replaces the extra-guide rows and aliases in one go. One run
// per account at a time; a run the connection card made stale stores nothing.
Task<void> extra_guide_task(State state, AccountId account, std::shared_ptr<const std::vector<Channel>> lineup,
                            std::vector<std::string> links, std::int64_t now);

struct ExtraGuide {
    KeyMap<std::string> aliases;      // lineup channel id -> guide channel id
    std::vector<Programme> programmes; // keyed by guide channel id
};
// Reads a downloaded extra guide (and deletes the file).
std::expected<ExtraGuide, std::string> read_extra_guide(const std::filesystem::path& file,
                                                        const std::vector<Channel>& lineup, const KeySet& candidates,
                                                        std::int64_t now);

} // namespace nortavine::live_tv
